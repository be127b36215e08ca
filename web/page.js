// The page: takes the source, hands it to the engine's worker, shows the
// verdict, each option's block and the report, and downloads their bytes.
// Loaded after latin2.js and options.js. Showing a result takes time and
// memory linear in the report and the blocks; the page holds at most
// SHOWN_LINES lines of each.
'use strict';

// Past this many lines a block is shown cut short; its download is whole.
const SHOWN_LINES = 3000;
const NOT_PRESERVING_PREFIX = 'nem ';

const $ = (id) => document.getElementById(id);
const form = $('form');
const sourceArea = $('source');
const fileInput = $('file');
const sourceNote = $('source-note');
const problem = $('problem');
const output = $('output');
const runButton = $('run');

// The bytes of a chosen file, which go to the engine unchanged; null while
// the source is the typed text.
let chosenFile = null;
let reportBytes = null;
let reportName = 'report.txt';
let runs = 0;

for (const option of OPTIONS) {
  const label = document.createElement('label');
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.name = 'option';
  box.value = option.flag;
  const code = document.createElement('code');
  code.textContent = option.flag;
  label.append(box, ` ${option.label} (`, code, ')');
  $('options').append(label);
}

const engine = new Worker(URL.createObjectURL(
  new Blob([$('worker-source').textContent], { type: 'text/javascript' })));
const pending = new Map();
let nextId = 0;
engine.onmessage = (event) => {
  const { id, result, error } = event.data;
  const settle = pending.get(id);
  pending.delete(id);
  if (error) settle.reject(new Error(error)); else settle.resolve(result);
};
// A worker that failed (its script did not load) answers nothing again.
let engineFailure = null;
engine.onerror = (event) => {
  engineFailure = new Error(`the engine stopped: ${event.message}`);
  for (const settle of pending.values()) settle.reject(engineFailure);
  pending.clear();
};

function runInWorker(source, flags) {
  return new Promise((resolve, reject) => {
    if (engineFailure !== null) {
      reject(engineFailure);
      return;
    }
    const id = nextId++;
    pending.set(id, { resolve, reject });
    engine.postMessage({ id, source, flags }, [source.buffer]);
  });
}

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

function optionBlock(flag, bytes) {
  const option = OPTIONS.find((o) => o.flag === flag);
  const section = document.createElement('section');
  section.className = 'block';
  section.dataset.flag = flag;
  const heading = document.createElement('h2');
  heading.textContent = `${option.heading} (${flag})`;
  const pre = document.createElement('pre');
  pre.tabIndex = 0;
  const { shown, note } = shorten(decodeLatin2(bytes));
  pre.textContent = shown;
  section.append(heading, pre);
  if (note) {
    const noteLine = document.createElement('p');
    noteLine.className = 'note';
    noteLine.textContent = note;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `Download the ${flag} output`;
    button.addEventListener('click', () => download(bytes, `${flag.replace(/^-+/, '')}.txt`));
    section.append(noteLine, button);
  }
  return section;
}

function show(result) {
  if (result.status !== 0) {
    showProblem(decodeLatin2(result.message).trim());
    return;
  }
  reportBytes = result.report;
  const report = decodeLatin2(result.report);
  const lines = report.split('\n');
  const verdict = lines[lines.length - (report.endsWith('\n') ? 2 : 1)];
  const verdictLine = $('verdict');
  verdictLine.textContent = verdict;
  const lost = verdict.startsWith(NOT_PRESERVING_PREFIX);
  verdictLine.className = `verdict ${lost ? 'lost' : 'kept'}`;
  $('gloss').textContent = lost ? 'not dependency-preserving' : 'dependency-preserving';
  $('blocks').replaceChildren(...result.blocks.map((b) => optionBlock(b.flag, b.bytes)));
  const { shown, note } = shorten(report);
  $('report').textContent = shown;
  $('report-note').textContent = note;
  output.hidden = false;
}

async function run() {
  problem.hidden = true;
  output.hidden = true;
  let source;
  if (chosenFile !== null) {
    source = chosenFile.bytes.slice();
  } else {
    const { bytes, refused } = encodeLatin2(sourceArea.value);
    if (refused) {
      showProblem(`Nothing was run: the character \u201C${refused.character}\u201D (${refused.codePoint}), ` +
                  `line ${refused.line}, column ${refused.column}, is not in ISO 8859-2, the encoding fdkeeper reads.`);
      sourceArea.focus();
      return;
    }
    source = bytes;
  }
  const flags = OPTIONS.map((o) => o.flag)
    .filter((flag) => form.querySelector(`input[value="${flag}"]`).checked);
  runButton.disabled = true;
  runButton.setAttribute('aria-busy', 'true');
  try {
    show(await runInWorker(source, flags));
    output.dataset.runs = String(++runs);
  } catch (error) {
    showProblem(`The run failed: ${error.message}`);
  } finally {
    runButton.disabled = false;
    runButton.removeAttribute('aria-busy');
  }
}

form.addEventListener('submit', (event) => {
  event.preventDefault();
  run();
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !runButton.disabled) {
    event.preventDefault();
    run();
  }
});

fileInput.addEventListener('change', async () => {
  const file = fileInput.files[0];
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  chosenFile = { name: file.name, bytes };
  reportName = `${file.name.replace(/\.[^.]*$/, '')}.report`;
  sourceArea.value = decodeLatin2(bytes);
  sourceNote.textContent = `Running on the ${bytes.length.toLocaleString('en')} bytes of ${file.name}, ` +
    'as they are; editing the text runs on the text instead.';
});
sourceArea.addEventListener('input', () => {
  if (chosenFile === null) return;
  chosenFile = null;
  fileInput.value = '';
  reportName = 'report.txt';
  sourceNote.textContent = '';
});
$('download').addEventListener('click', () => download(reportBytes, reportName));
