// The page: takes the source, hands it to the engine's worker, and shows
// what comes back as it comes: the warnings and the verdict first, then each
// option's block, then the report. The closure's block follows its field as
// names are typed, from a worker of its own. Loaded after latin2.js,
// options.js and the examples. Showing a result takes time and memory linear
// in the report and the blocks; the page holds at most SHOWN_LINES lines of
// each.
'use strict';

// Past this many lines a block is shown cut short; its download is whole.
const SHOWN_LINES = 3000;
const NOT_PRESERVING_PREFIX = 'nem ';
const STORAGE_KEY = 'fdkeeper.exercise';
// The warning that the source looks like single-letter notation.
const NOTATION_WARNING = 'source: every name is capital letters';
// What a pasted arrow may be instead of "->".
const OTHER_ARROWS = /\u2192|\u27F6|=>/g;

const $ = (id) => document.getElementById(id);
const form = $('form');
const sourceArea = $('source');
const fileInput = $('file');
const sourceNote = $('source-note');
const problem = $('problem');
const output = $('output');
const runButton = $('run');
const cancelButton = $('cancel');
const statusLine = $('status');
const elapsedLine = $('elapsed');
const offers = $('offers');

// The bytes of a chosen file, which go to the engine unchanged; null while
// the source is the typed text.
let chosenFile = null;
let reportBytes = null;
let reportName = 'report.txt';
let runs = 0;
// The warnings of the last run, for the notation offer.
let lastWarnings = [];
// The text before the last rewrite, while it can be undone.
let undoText = null;
let rewriting = false;

// A check box per option, and a text field per option that takes a value
// (its id is the option's name, "closure"), in the order of the blocks.
for (const option of OPTIONS) {
  const label = document.createElement('label');
  const code = document.createElement('code');
  if (option.value) {
    const field = document.createElement('input');
    field.type = 'text';
    field.id = option.flag.replace(/^-+/, '');
    field.name = option.flag;
    field.placeholder = 'A,B';
    field.spellcheck = false;
    code.textContent = `${option.flag}=${option.value}`;
    label.className = 'valued';
    label.append(`${option.label} `, field, ' (', code, ')',
      element('span', 'note', option.help));
  } else {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.name = 'option';
    box.value = option.flag;
    code.textContent = option.flag;
    label.append(box, ` ${option.label} (`, code, ')');
  }
  $('options').append(label);
}
const optionBox = (flag) => form.querySelector(`input[value="${flag}"]`);
const checkedFlags = () => BOX_OPTIONS.map((o) => o.flag).filter((flag) => optionBox(flag).checked);
const CLOSURE_FLAG = '--closure';
const closureField = $('closure');

for (const example of EXAMPLES) {
  const choice = document.createElement('option');
  choice.value = example.name;
  choice.textContent = example.name;
  $('example').append(choice);
}

// The engine: one worker at a time; ending a run ends its worker.
const workerUrl = URL.createObjectURL(
  new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
let engine = null;
let nextId = 0;
// The run in progress: { id, flags, started, pending (flags), timer }.
let current = null;

function startEngine() {
  engine = new Worker(workerUrl);
  engine.onmessage = (event) => receive(event.data);
  engine.onerror = (event) => {
    event.preventDefault();
    const message = `The run failed: the engine stopped: ${event.message}`;
    engine.terminate();
    startEngine();
    if (current !== null) {
      showProblem(message);
      finish('The run failed.');
    }
  };
}
startEngine();

function showProblem(text) {
  problem.textContent = text;
  problem.hidden = false;
}

// Returns the text cut to SHOWN_LINES lines and the note that says so.
function shorten(text) {
  const lines = text.split('\n');
  if (text.endsWith('\n')) lines.pop();
  if (lines.length <= SHOWN_LINES) return { shown: text, note: '' };
  const shown = lines.slice(0, SHOWN_LINES).join('\n') + '\n';
  const total = lines.length.toLocaleString('en');
  return {
    shown,
    note: `Showing the first ${SHOWN_LINES.toLocaleString('en')} of ${total} lines; the download holds all of them.`,
  };
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

const seconds = (since) => `${((performance.now() - since) / 1000).toFixed(1)} s`;

// ---- The source: line numbers, caret, rewrites, offers -----------------

const gutter = $('gutter');
let gutterLines = 0;
// Numbers the lines of the text box, as many as it has, and keeps them level
// with its text as it scrolls.
function numberLines() {
  const count = sourceArea.value.split('\n').length;
  if (count !== gutterLines) {
    gutterLines = count;
    gutter.textContent = Array.from({ length: count }, (_, i) => i + 1).join('\n');
  }
  gutter.style.height = `${sourceArea.offsetHeight}px`;
  gutter.scrollTop = sourceArea.scrollTop;
}
sourceArea.addEventListener('scroll', () => { gutter.scrollTop = sourceArea.scrollTop; });
new ResizeObserver(numberLines).observe(sourceArea);

// Puts the caret at the start of line n (from 1) of the text box.
function caretToLine(n) {
  const lines = sourceArea.value.split('\n');
  let offset = 0;
  for (let i = 0; i < n - 1 && i < lines.length; i++) offset += lines[i].length + 1;
  sourceArea.focus();
  sourceArea.setSelectionRange(offset, offset);
  const lineHeight = parseFloat(getComputedStyle(sourceArea).lineHeight) || 20;
  sourceArea.scrollTop = Math.max(0, (n - 3) * lineHeight);
  sourceArea.scrollLeft = 0;
}

// Replaces the text box's text as an edit, so that Ctrl+Z undoes it too.
function replaceSource(text) {
  const before = sourceArea.value;
  rewriting = true;
  sourceArea.focus();
  sourceArea.select();
  if (!document.execCommand('insertText', false, text) || sourceArea.value !== text) {
    sourceArea.value = text;
  }
  rewriting = false;
  undoText = before;
  sourceChanged();
  showOffers();
}

// AB -> C is A,B -> C and ABC is A,B,C: each piece of two or more capitals
// becomes its letters.
function splitLetters(text) {
  return text.split('\n').map((line) => line.split('->').map((side) => side.split(',').map((piece) => {
    const match = /^( *)([A-Z]{2,})( *)$/.exec(piece);
    return match ? match[1] + [...match[2]].join(',') + match[3] : piece;
  }).join(',')).join('->')).join('\n');
}

function offerButton(text, action) {
  const button = element('button', '', text);
  button.type = 'button';
  button.addEventListener('click', action);
  return button;
}

// The rewrites that the text box invites: arrows other than "->", and
// single-letter notation when the last run's warnings said so.
function showOffers() {
  const items = [];
  const text = sourceArea.value;
  if (chosenFile === null && text.search(OTHER_ARROWS) >= 0) {
    items.push(element('span', '', 'The source writes \u2192, \u27F6 or => where fdkeeper reads only ->.'),
      offerButton('Write them as ->', () => replaceSource(text.replace(OTHER_ARROWS, '->'))));
  }
  const notation = lastWarnings.some((w) => w.startsWith(NOTATION_WARNING));
  if (notation && splitLetters(text) !== text && chosenFile === null) {
    items.push(element('span', '', 'This looks like textbook notation, where AB means the names A and B.'),
      offerButton('Rewrite as A,B', () => replaceSource(splitLetters(text))));
  }
  if (undoText !== null) {
    items.push(offerButton('Undo the rewrite', () => {
      const before = undoText;
      replaceSource(before);
      undoText = null;
      showOffers();
    }));
  }
  offers.replaceChildren(...items);
  offers.hidden = items.length === 0;
}

// ---- State: stale marking, local storage, the link ---------------------

function markStale() {
  if (output.hidden || output.classList.contains('stale')) return;
  output.classList.add('stale');
  output.dataset.stale = 'true';
  $('stale').hidden = false;
}

function save() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(
      { source: sourceArea.value, flags: checkedFlags(), closure: closureField.value }));
  } catch (error) {
    // Storage may be off (a private window): the page works without it.
  }
}

function restore(state) {
  if (typeof state.source === 'string') sourceArea.value = state.source;
  const flags = Array.isArray(state.flags) ? state.flags : [];
  for (const { flag } of BOX_OPTIONS) optionBox(flag).checked = flags.includes(flag);
  closureField.value = typeof state.closure === 'string' ? state.closure : '';
}

function fromFragment() {
  const fields = new URLSearchParams(location.hash.slice(1));
  if (!fields.has('source')) return null;
  return { source: fields.get('source'), flags: (fields.get('options') || '').split(',').filter(Boolean),
    closure: fields.get('closure') || '' };
}

function sourceChanged() {
  numberLines();
  if (chosenFile !== null) {
    chosenFile = null;
    fileInput.value = '';
    reportName = 'report.txt';
    sourceNote.textContent = '';
    $('convert').hidden = true;
  }
  markStale();
  save();
}

// ---- A run, step by step ------------------------------------------------

function setRunning(running) {
  runButton.setAttribute('aria-busy', String(running));
  cancelButton.hidden = !running;
  output.dataset.running = String(running);
}

function verdictBox(id, main, className) {
  const box = element('div', `verdict ${className}`);
  box.id = id;
  box.append(element('p', 'verdict-main', main));
  return box;
}

// The placeholders of a run that has its report: one verdict per question
// asked, one block per option.
function showReport(result, flags) {
  reportBytes = result.report;
  const report = decodeLatin2(result.report);
  const lines = report.split('\n');
  const verdict = lines[lines.length - (report.endsWith('\n') ? 2 : 1)];
  const lost = verdict.startsWith(NOT_PRESERVING_PREFIX);
  $('verdict').textContent = verdict;
  $('verdict-en').textContent = lost ? 'Not dependency-preserving' : 'Dependency-preserving';
  $('preserving').className = `verdict ${lost ? 'lost' : 'kept'}`;
  const verdicts = [$('preserving')];
  if (flags.includes('--lossless')) {
    verdicts.push(verdictBox('lossless-verdict', 'Lossless join: running\u2026', 'pending'));
  }
  if (flags.includes('--normal-forms')) {
    verdicts.push(verdictBox('normal-form-verdict', 'Normal form: running\u2026', 'pending'));
  }
  $('verdicts').replaceChildren(...verdicts);
  showWarnings(decodeLatin2(result.warnings));
  $('blocks').replaceChildren(...flags.map(blockSection));
  const { shown, note } = shorten(report);
  $('report').textContent = shown;
  $('report-note').textContent = note;
  output.classList.remove('stale');
  output.dataset.stale = 'false';
  $('stale').hidden = true;
  output.hidden = false;
}

// An option's block as it waits for its bytes: its heading and "Running…".
function blockSection(flag) {
  const option = OPTIONS.find((o) => o.flag === flag);
  const section = element('section', 'block running');
  section.dataset.flag = flag;
  const spelled = option.value ? `${flag}=${option.value}` : flag;
  const heading = element('h2', '', `${option.heading} (${spelled})`);
  heading.id = `block-${flag.replace(/^-+/, '')}`;
  section.setAttribute('aria-labelledby', heading.id);
  const pre = element('pre', '', 'Running\u2026');
  pre.tabIndex = 0;
  section.append(heading, pre);
  return section;
}

const blockOf = (flag) => $('blocks').querySelector(`.block[data-flag="${flag}"]`);

// Returns the block of flag, placed among the others in the order of
// OPTIONS when it was not there yet.
function placeBlock(flag) {
  const found = blockOf(flag);
  if (found !== null) return found;
  const rank = (f) => OPTIONS.findIndex((o) => o.flag === f);
  const section = blockSection(flag);
  const after = [...$('blocks').children].find((b) => rank(b.dataset.flag) > rank(flag));
  $('blocks').insertBefore(section, after || null);
  return section;
}

function showWarnings(text) {
  const lines = text.split('\n').filter((line) => line !== '');
  const count = lines.pop() || '';
  lastWarnings = lines;
  $('warnings').replaceChildren(...lines.map((line) => {
    const item = element('li');
    const at = /^line (\d+): /.exec(line);
    if (at) {
      const button = offerButton(line, () => caretToLine(Number(at[1])));
      button.title = `Put the caret at line ${at[1]}`;
      item.append(button);
    } else {
      item.textContent = line;
    }
    return item;
  }));
  $('warnings-count').textContent = count;
  $('warnings-region').classList.toggle('none', lines.length === 0);
  showOffers();
}

// Reads the --lossless block into two tables (the initial tableau and the
// chased one); returns null when the block is not in the cell form.
function tableauOf(text) {
  const lines = text.split('\n').filter((line) => line !== '');
  const columns = /^columns \{(.*)\}$/.exec(lines[1] || '');
  if (!columns) return null;
  const names = columns[1] === '' ? [] : columns[1].split(', ').map((n) => (n === '""' ? '' : n));
  const rows = [];
  for (const line of lines.slice(2)) {
    const cells = line.split(' ');
    if (cells.length < names.length + 1) break;
    const symbols = cells.slice(cells.length - names.length);
    if (!symbols.every((s) => /^(a|b\d+)$/.test(s))) break;
    const label = cells.slice(0, cells.length - names.length).join(' ');
    if (!/^\{.*\}:$/.test(label)) break;
    const component = label.slice(1, -2);
    const members = component === '' ? [] : component.split(', ').map((n) => (n === '""' ? '' : n));
    if (!members.every((m) => names.includes(m))) return null;
    rows.push({ label: label.slice(0, -1), members, symbols });
  }
  if (rows.length === 0) return null;
  const allA = rows.findIndex((row) => row.symbols.every((s) => s === 'a'));
  // A name in no component has a column of its own, never all a.
  const last = /^in no component: \{(.*)\}$/.exec(lines[lines.length - 1]);
  const outside = last ? last[1].split(', ').map((n) => (n === '""' ? '' : n)) : [];
  return { lossless: lines[0] === 'lossless join', names, rows, allA, outside };
}

function tableauTable(tableau, initial, caption) {
  const figure = element('figure');
  figure.append(element('figcaption', '', caption));
  const table = element('table', 'tableau');
  const head = element('tr');
  head.append(element('th', '', 'component'));
  for (const name of tableau.names) {
    const th = element('th', tableau.outside.includes(name) ? 'outside' : '', name === '' ? '""' : name);
    th.scope = 'col';
    head.append(th);
  }
  table.append(element('thead'));
  table.tHead.append(head);
  const body = element('tbody');
  tableau.rows.forEach((row, r) => {
    const tr = element('tr');
    if (!initial && r === tableau.allA) tr.className = 'all-a';
    const th = element('th', '', row.label);
    th.scope = 'row';
    tr.append(th);
    tableau.names.forEach((name, c) => {
      const symbol = initial ? (row.members.includes(name) ? 'a' : `b${r + 1}`) : row.symbols[c];
      tr.append(element('td', symbol === 'a' ? 'a' : '', symbol));
    });
    body.append(tr);
  });
  table.append(body);
  figure.append(table);
  return figure;
}

// ---- The --decompose block as designs ---------------------------------
//
// Reads the block line by line into the 3NF synthesis and the BCNF
// decomposition: their relations with keys, their splits, and each property
// checked. A line that is not read as one of these stays in its place as
// text, so a block of a newer form, or one cut short, loses nothing.

const CHECK_MARK = '\u2713';
const CROSS_MARK = '\u2717';

// "{A, B} -> {C}, {B} -> {D}": the dependencies, each whole.
const dependencyList = (text) => text.split(/(?<=\}), (?=\{)/).reduce((list, piece) => {
  // A piece with no arrow is the rest of a set: it joins the one before.
  if (list.length > 0 && !piece.includes(' -> ')) list[list.length - 1] += `, ${piece}`;
  else list.push(piece);
  return list;
}, []);
// "{A}, {B, C}": the sets.
const setList = (text) => text.split(/(?<=\}), (?=\{)/);

// One property line of a design: mark is true when it holds, false when it
// fails, null when undecided, undefined when it is only said.
function formProperties(line, kind) {
  return line.split('; ').map((piece) => {
    let m = /^(3NF|BCNF): every relation$/.exec(piece);
    if (m) return { type: 'property', mark: true, text: piece };
    m = /^not (3NF|BCNF): (.*)$/.exec(piece);
    if (m) return { type: 'property', mark: false, text: `not ${m[1]}:`, sets: setList(m[2]) };
    m = /^(3NF|BCNF) not decided: (.*)$/.exec(piece);
    if (m) return { type: 'property', mark: null, text: `${m[1]} not decided:`, sets: setList(m[2]) };
    m = /^BCNF: (.*)$/.exec(piece);
    if (m && kind === '3nf') return { type: 'property', mark: undefined, text: piece };
    return { type: 'text', text: piece };
  });
}

function parseDesigns(text) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  const view = { entries: [], designs: [] };
  let design = null;
  const add = (entry) => (design === null ? view.entries : design.entries).push(entry);
  for (const line of lines) {
    if (line.startsWith('designs for the schema ') && design === null && view.entries.length === 0) {
      view.entries.push({ type: 'note', text: `D${line.slice(1)}` });
      continue;
    }
    let m = /^(3NF synthesis \(Bernstein\)|BCNF by splitting): (.*)$/.exec(line);
    if (m) {
      const kind = m[1].startsWith('3NF') ? '3nf' : 'bcnf';
      design = { kind, title: kind === '3nf' ? '3NF synthesis (Bernstein)' : 'BCNF decomposition, by splitting',
        entries: [{ type: 'note', text: m[2] }] };
      view.designs.push(design);
      continue;
    }
    m = /^a lossless BCNF design that preserves every dependency \((.*)\): (.*)$/.exec(line);
    if (m) {
      design = null;
      const answer = m[2];
      const mark = answer === 'none' ? false : answer.startsWith('not decided') ? null : true;
      view.answer = { mark, lead: `A lossless BCNF design that preserves every dependency (${m[1]}): `,
        value: answer === 'the split design' ? 'the BCNF decomposition above' : answer };
      if (mark === true && answer !== 'the split design') view.answer.sets = setList(answer);
      continue;
    }
    if (design === null || !line.startsWith('  ')) {
      add({ type: 'text', text: line });
      continue;
    }
    const body = line.slice(2);
    if ((m = /^(\{.*?\}) from (.*?)(?:; dropped, within (\{.*\}))?$/.exec(body)) && design.kind === '3nf') {
      const from = dependencyList(m[2]);
      add({ type: 'relation', set: m[1], keys: from.map((d) => d.split(' -> ')[0]), from, within: m[3] || null });
    } else if ((m = /^(\{.*\}) added, a key, as no relation holds one$/.exec(body))) {
      add({ type: 'relation', set: m[1], keys: [m[1]], added: true });
    } else if ((m = /^(\{.*\}) holds a key, so none is added$/.exec(body))) {
      add({ type: 'property', mark: true, text: `${m[1]} holds a key of the schema, so none is added` });
    } else if ((m = /^(\{.*\}): keys (.*?)(; list cut)?$/.exec(body))) {
      add({ type: 'relation', set: m[1], keys: setList(m[2]), cut: Boolean(m[3]) });
    } else if ((m = /^split (.*)$/.exec(body))) {
      add({ type: 'step', text: m[1] });
    } else if (/^(not )?(3NF|BCNF)\b/.test(body)) {
      formProperties(body, design.kind).forEach(add);
    } else if (body === 'lossless join' || body === 'lossy join') {
      add({ type: 'property', mark: body === 'lossless join', text: body });
    } else if (body === 'preserves every dependency') {
      add({ type: 'property', mark: true, text: body });
    } else if ((m = /^lost: (.*)$/.exec(body))) {
      const entries = design.entries;
      const last = entries[entries.length - 1];
      if (last && last.lost) last.lost.push(m[1]);
      else add({ type: 'property', mark: false, text: 'lost:', lost: [m[1]] });
    } else if ((m = /^preferred: (.*)$/.exec(body))) {
      add({ type: 'note', text: `Preferred: ${m[1]}` });
    } else {
      add({ type: 'text', text: body });
    }
  }
  return view;
}

function markSpan(mark) {
  // A property only said keeps the others' indent.
  if (mark === undefined) return element('span', 'mark', '');
  const span = element('span', 'mark', mark === true ? CHECK_MARK : mark === false ? CROSS_MARK : '?');
  span.title = mark === true ? 'holds' : mark === false ? 'fails' : 'not decided';
  return span;
}

const setCode = (text) => element('code', 'set', text);

function setsInto(parent, sets) {
  sets.forEach((set, i) => {
    if (i > 0) parent.append(', ');
    parent.append(setCode(set));
  });
}

function entryItem(entry) {
  const item = element('li');
  if (entry.type === 'relation') {
    item.className = entry.within ? 'relation dropped' : 'relation';
    item.append(setCode(entry.set), ` ${entry.keys.length === 1 ? 'key' : 'keys'} `);
    setsInto(item, entry.keys);
    if (entry.cut) item.append(' (list cut)');
    if (entry.added) item.append(element('span', 'note', ' added, a key of the schema, as no relation holds one'));
    if (entry.from) item.append(element('span', 'note', ` from ${entry.from.join(', ')}`));
    if (entry.within) {
      const note = element('span', 'note', '; dropped, within ');
      note.append(setCode(entry.within));
      item.append(note);
    }
  } else if (entry.type === 'property') {
    item.className = `property ${entry.mark === true ? 'holds' : entry.mark === false ? 'fails' : 'open'}`;
    item.append(markSpan(entry.mark), ` ${entry.text}`);
    if (entry.sets) {
      item.append(' ');
      setsInto(item, entry.sets);
    }
    if (entry.lost) {
      const list = element('ul', 'lost');
      for (const dependency of entry.lost) list.append(element('li', '', dependency));
      item.append(list);
    }
  } else {
    item.className = entry.type;
    item.textContent = entry.text;
  }
  return item;
}

// The entries in their order; a run of one kind is one list.
function entryLists(entries) {
  const made = [];
  let list = null;
  let kind = null;
  for (const entry of entries) {
    if (entry.type === 'note') {
      made.push(element('p', 'note', entry.text));
      list = null;
      continue;
    }
    const group = entry.type === 'relation' ? 'relations' : entry.type === 'step' ? 'steps'
      : entry.type === 'property' ? 'properties' : 'lines';
    if (list === null || kind !== group) {
      list = element(group === 'steps' ? 'ol' : 'ul', group);
      kind = group;
      made.push(list);
    }
    list.append(entry.type === 'step' ? element('li', 'step', `split ${entry.text}`) : entryItem(entry));
  }
  return made;
}

function designsView(text) {
  const view = parseDesigns(text);
  const box = element('div', 'designs');
  box.append(...entryLists(view.entries));
  for (const design of view.designs) {
    const part = element('section', `design design-${design.kind}`);
    part.dataset.design = design.kind;
    part.setAttribute('aria-label', design.title);
    part.append(element('h3', '', design.title), ...entryLists(design.entries));
    box.append(part);
  }
  if (view.answer) {
    const answer = element('p', `answer property ${view.answer.mark === true ? 'holds' : view.answer.mark === false ? 'fails' : 'open'}`);
    answer.append(markSpan(view.answer.mark), ` ${view.answer.lead}`);
    if (view.answer.sets) setsInto(answer, view.answer.sets);
    else answer.append(view.answer.value);
    box.append(answer);
  }
  return box;
}

function showBlock(flag, status, bytes) {
  const section = blockOf(flag);
  const text = decodeLatin2(bytes);
  section.classList.remove('running');
  const pre = section.querySelector('pre');
  const { shown, note } = shorten(text);
  pre.textContent = status === 0 ? shown : text.trim();
  // The closure's block is shown again on each change of its field.
  for (const old of section.querySelectorAll(':scope > .note, :scope > button')) old.remove();
  if (note) {
    const noteLine = element('p', 'note', note);
    const button = offerButton(`Download the ${flag} output`,
      () => download(bytes, `${flag.replace(/^-+/, '')}.txt`));
    section.append(noteLine, button);
  }
  const lastLine = text.split('\n').filter((line) => line !== '').pop() || '';
  if (flag === '--lossless' && status === 0) {
    const lossless = text.startsWith('lossless join');
    const box = $('lossless-verdict');
    box.className = `verdict ${lossless ? 'kept' : 'lost'}`;
    box.firstChild.textContent = lossless ? 'Lossless join' : 'Lossy join';
    const tableau = tableauOf(text);
    if (tableau !== null) {
      const both = element('div', 'tableaux');
      both.append(tableauTable(tableau, true, 'Initial tableau'),
        tableauTable(tableau, false, tableau.lossless ? 'Chased: the highlighted row is all a' : 'Chased: no row is all a'));
      const parts = [both];
      if (tableau.outside.length > 0) {
        const list = element('p', 'note');
        list.append('Names in no component, whose columns no row can fill with a, so the join is lossy: ');
        tableau.outside.forEach((name, i) => {
          if (i > 0) list.append(', ');
          list.append(element('span', 'outside', `{${name === '' ? '""' : name}}`));
        });
        parts.push(list);
      }
      const details = element('details');
      details.append(element('summary', '', 'The block as text, to copy'));
      pre.replaceWith(details);
      details.append(pre);
      details.before(...parts);
    }
  }
  if (flag === '--decompose' && status === 0) {
    const details = element('details');
    details.append(element('summary', '', 'The block as text, to copy'));
    pre.replaceWith(details);
    details.append(pre);
    details.before(designsView(shown));
  }
  if (flag === '--normal-forms' && status === 0) {
    const form = /^decomposition: (.*)$/.exec(lastLine);
    const box = $('normal-form-verdict');
    box.className = 'verdict';
    box.firstChild.textContent = form ? `Normal form: ${form[1]}` : 'Normal form: see below';
  }
}

function tick() {
  if (current === null) return;
  elapsedLine.textContent = seconds(current.started);
}

function finish(message) {
  clearInterval(current.timer);
  elapsedLine.textContent = '';
  statusLine.textContent = message;
  current = null;
  setRunning(false);
}

function receive(message) {
  if (current === null || message.id !== current.id) return;
  if (message.error) {
    showProblem(`The run failed: ${message.error}`);
    finish('The run failed.');
  } else if (message.report) {
    const result = message.report;
    if (result.status !== 0) {
      output.hidden = true;
      shownRun = null;
      showProblem(decodeLatin2(result.message).trim());
    } else {
      showReport(result, current.flags);
      shownRun = { id: current.id, source: current.source };
      askClosure();
      output.dataset.verdicts = String(runs + 1);
      const left = current.pending.size;
      statusLine.textContent = left === 0 ? 'Verdict ready.'
        : `Verdict ready; ${left} ${left === 1 ? 'block' : 'blocks'} still running.`;
    }
  } else if (message.block) {
    const { flag, status, bytes } = message.block;
    current.pending.delete(flag);
    showBlock(flag, status, bytes);
  } else if (message.done) {
    const took = seconds(current.started);
    if (problem.hidden) output.dataset.runs = String(++runs);
    finish(problem.hidden ? `Done in ${took}.` : 'The run failed.');
  }
}

function cancel() {
  if (current === null) return;
  engine.terminate();
  startEngine();
  // The closure has a worker of its own, which goes on.
  for (const section of $('blocks').querySelectorAll(`.block.running:not([data-flag="${CLOSURE_FLAG}"])`)) {
    section.classList.remove('running');
    section.querySelector('pre').textContent = 'Cancelled.';
  }
  for (const box of document.querySelectorAll('.verdict.pending')) box.firstChild.textContent += ' cancelled';
  output.dataset.cancelled = String(Number(output.dataset.cancelled || 0) + 1);
  finish(`Cancelled after ${seconds(current.started)}.`);
}

function run() {
  problem.hidden = true;
  let source;
  if (chosenFile !== null) {
    source = chosenFile.bytes;
  } else {
    const { bytes, refused } = encodeLatin2(sourceArea.value);
    if (refused) {
      const arrow = /[\u2192\u27F6]/.test(refused.character) ? ' Use the button above to write it as ->.' : '';
      showProblem(`Nothing was run: the character \u201C${refused.character}\u201D (${refused.codePoint}), ` +
                  `line ${refused.line}, column ${refused.column}, is not in ISO 8859-2, the encoding fdkeeper reads.${arrow}`);
      output.hidden = true;
      showOffers();
      sourceArea.focus();
      return;
    }
    source = bytes;
  }
  if (current !== null) cancel();
  const flags = checkedFlags();
  // The source is kept (the worker is given a copy) for the closure's runs.
  current = { id: nextId++, flags, source, started: performance.now(), pending: new Set(flags), timer: null };
  current.timer = setInterval(tick, 100);
  statusLine.textContent = 'Running\u2026';
  setRunning(true);
  engine.postMessage({ id: current.id, source, flags });
}

// ---- The closure, as the names are typed --------------------------------
//
// The closure's block runs in a worker of its own, on the source of the
// result shown, so that it answers at once while the run's other blocks are
// still running and leaves them alone. One request is out at a time; while
// it runs, only the latest text waits, and only the answer to the latest
// text is shown. Each answer costs one run of the tool on that source (on a
// textbook source, well under the pause between two keys).

// The result shown: the run's id and its source bytes; null while none is.
let shownRun = null;
const CLOSURE_PAUSE_MS = 120;
const closure = {
  worker: null,
  // The run whose source the worker holds, or null.
  holds: null,
  // The request being run, and the latest one waiting behind it.
  out: null,
  waiting: null,
  // The id of the latest request made: only its answer is shown.
  latest: 0,
  timer: null,
};

function startClosureWorker() {
  closure.worker = new Worker(workerUrl);
  closure.holds = null;
  closure.worker.onmessage = (event) => closureAnswered(event.data);
  closure.worker.onerror = (event) => {
    event.preventDefault();
    closure.worker.terminate();
    const request = closure.out;
    startClosureWorker();
    closureAnswered({ id: request ? request.id : -1, error: `the engine stopped: ${event.message}` });
  };
}

function sendClosure(request) {
  if (closure.worker === null) startClosureWorker();
  if (closure.out !== null) {
    closure.waiting = request;
    return;
  }
  closure.out = request;
  const message = { id: request.id, flags: request.flags, report: false };
  if (request.run !== null && closure.holds !== request.run.id) {
    message.source = request.run.source;
    closure.holds = request.run.id;
  }
  closure.worker.postMessage(message);
}

function closureAnswered(message) {
  const request = closure.out;
  if (request === null || message.id !== request.id) return;
  const wanted = request.id === closure.latest && shownRun !== null && request.run === shownRun &&
    blockOf(CLOSURE_FLAG) !== null;
  if (message.block && wanted) {
    showBlock(CLOSURE_FLAG, message.block.status, message.block.bytes);
    blockOf(CLOSURE_FLAG).dataset.names = request.text;
    blockOf(CLOSURE_FLAG).querySelector('h2').textContent =
      `${OPTIONS.find((o) => o.flag === CLOSURE_FLAG).heading} (${CLOSURE_FLAG}=${request.text})`;
  }
  if (message.error) {
    // An engine that failed loads afresh, without the source.
    closure.holds = null;
    if (wanted) closureNote(`The closure failed: ${message.error}`);
  }
  if (message.block) return;
  // Done or failed: the next request may go.
  closure.out = null;
  if (closure.waiting !== null) {
    const next = closure.waiting;
    closure.waiting = null;
    sendClosure(next);
  }
}

function closureNote(text) {
  const section = placeBlock(CLOSURE_FLAG);
  section.classList.remove('running');
  section.dataset.names = closureField.value;
  section.querySelector('pre').textContent = text;
}

// Shows the closure of the field's names for the result shown: nothing while
// no result is, no block while the field is empty.
function askClosure() {
  clearTimeout(closure.timer);
  closure.latest++;
  closure.waiting = null;
  const text = closureField.value;
  if (shownRun === null) return;
  if (text.trim() === '') {
    const section = blockOf(CLOSURE_FLAG);
    if (section !== null) section.remove();
    return;
  }
  const { bytes, refused } = encodeLatin2(text);
  if (refused) {
    closureNote(`Nothing was run: the character \u201C${refused.character}\u201D (${refused.codePoint}), ` +
                `column ${refused.column}, is not in ISO 8859-2, the encoding fdkeeper reads.`);
    return;
  }
  // The bytes go to the engine one character each, as the runner reads them.
  let value = '';
  for (const byte of bytes) value += String.fromCharCode(byte);
  placeBlock(CLOSURE_FLAG).classList.add('running');
  sendClosure({ id: closure.latest, run: shownRun, text, flags: [`${CLOSURE_FLAG}=${value}`] });
}

// Before any result, a set typed runs the whole source once, and the
// closure follows with the report; after one, only the closure runs.
function closureTyped() {
  clearTimeout(closure.timer);
  if (shownRun === null && current === null && closureField.value.trim() !== '') {
    run();
  } else {
    askClosure();
  }
}
closureField.addEventListener('input', () => {
  save();
  clearTimeout(closure.timer);
  closure.timer = setTimeout(closureTyped, CLOSURE_PAUSE_MS);
});
// Enter shows the closure now rather than running everything again.
closureField.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  closureTyped();
});
// The engine loads while the first names are typed.
closureField.addEventListener('focus', () => {
  if (closure.worker === null) sendClosure({ id: -1, run: null, flags: [] });
});

// ---- Events -------------------------------------------------------------

form.addEventListener('submit', (event) => {
  event.preventDefault();
  run();
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    run();
  }
});
cancelButton.addEventListener('click', cancel);

function looksLikeUtf8(bytes) {
  if (!bytes.some((byte) => byte >= 0x80)) return false;
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch (error) {
    return false;
  }
}

fileInput.addEventListener('change', async () => {
  const file = fileInput.files[0];
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  chosenFile = { name: file.name, bytes };
  reportName = `${file.name.replace(/\.[^.]*$/, '')}.report`;
  sourceArea.value = decodeLatin2(bytes);
  numberLines();
  $('convert').hidden = !looksLikeUtf8(bytes);
  sourceNote.textContent = `Running on the ${bytes.length.toLocaleString('en')} bytes of ${file.name}, ` +
    'as they are; editing the text runs on the text instead.';
  undoText = null;
  showOffers();
  markStale();
  save();
});
$('convert-yes').addEventListener('click', () => {
  const text = new TextDecoder('utf-8').decode(chosenFile.bytes);
  const { bytes, refused } = encodeLatin2(text);
  if (refused) {
    showProblem(`The file cannot be converted: the character \u201C${refused.character}\u201D (${refused.codePoint}), ` +
                `line ${refused.line}, column ${refused.column}, is not in ISO 8859-2. Its bytes are taken as they are.`);
    $('convert').hidden = true;
    return;
  }
  chosenFile.bytes = bytes;
  sourceArea.value = text;
  numberLines();
  $('convert').hidden = true;
  sourceNote.textContent = `Running on ${chosenFile.name}, converted from UTF-8 to ISO 8859-2 ` +
    `(${bytes.length.toLocaleString('en')} bytes); editing the text runs on the text instead.`;
  markStale();
  save();
});
$('convert-no').addEventListener('click', () => {
  $('convert').hidden = true;
});
sourceArea.addEventListener('input', () => {
  if (!rewriting) undoText = null;
  sourceChanged();
  showOffers();
});
$('options').addEventListener('change', (event) => {
  // The closure's block follows its field: the result stays current.
  if (event.target === closureField) return;
  markStale();
  save();
});
$('example').addEventListener('change', (event) => {
  const example = EXAMPLES.find((e) => e.name === event.target.value);
  if (!example) return;
  sourceArea.value = example.text;
  sourceChanged();
  undoText = null;
  showOffers();
});
$('link').addEventListener('click', () => {
  const fields = new URLSearchParams({ source: sourceArea.value, options: checkedFlags().join(',') });
  if (closureField.value !== '') fields.set('closure', closureField.value);
  history.replaceState(null, '', `#${fields.toString()}`);
  const note = $('link-note');
  note.textContent = 'The address now holds this exercise: copy it from the address bar, or bookmark it.';
  if (navigator.clipboard) {
    navigator.clipboard.writeText(location.href).then(() => {
      note.textContent = 'Link copied; the address holds this exercise too.';
    }, () => {});
  }
});
window.addEventListener('hashchange', () => {
  const state = fromFragment();
  if (state !== null) {
    restore(state);
    sourceChanged();
    showOffers();
  }
});
$('download').addEventListener('click', () => download(reportBytes, reportName));

(() => {
  let state = fromFragment();
  if (state === null) {
    try {
      state = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
    } catch (error) {
      state = null;
    }
  }
  if (state !== null) restore(state);
  numberLines();
  showOffers();
})();
