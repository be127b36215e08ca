// The page in headless Chromium (Debian's, never a downloaded one), opened
// from file:// and from a server on 127.0.0.1 that the test starts and
// stops: typing, choosing a file, downloading, refusing, the phone width.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const puppeteer = require('puppeteer-core');
const { check, sameBytes, same } = require('./harness');
const { runNative, generatedSource, warningSources } = require('./native');
const { BOX_OPTIONS } = require('../options');

const CHROMIUM = '/usr/bin/chromium';
const latin2 = new TextDecoder('iso-8859-2');

// Typed as text, and the ISO 8859-2 bytes the page must hand the engine.
const typed = 'Utca,Ir\u00E1ny\u00EDt\u00F3sz\u00E1m\nV\u00E1ros,Ir\u00E1ny\u00EDt\u00F3sz\u00E1m\n\n' +
  'Utca, V\u00E1ros -> Ir\u00E1ny\u00EDt\u00F3sz\u00E1m\nIr\u00E1ny\u00EDt\u00F3sz\u00E1m -> V\u00E1ros, \u0150rs\n';
const typedBytes = Buffer.from('Utca,Ir\xE1ny\xEDt\xF3sz\xE1m\nV\xE1ros,Ir\xE1ny\xEDt\xF3sz\xE1m\n\n' +
  'Utca, V\xE1ros -> Ir\xE1ny\xEDt\xF3sz\xE1m\nIr\xE1ny\xEDt\xF3sz\xE1m -> V\xE1ros, \xD5rs\n', 'latin1');
const notPreserving = 'nem f\u00FCgg\u0151s\u00E9g\u0151rz\u0151';

// A file whose bytes would not survive a trip through the text area: CR LF,
// ISO 8859-2 letters, and a byte that is no UTF-8.
const chosenBytes = Buffer.from('\xC1,B\r\n\xC1,C\x81\r\n\r\n\xC1->B\r\nB->C\x81\r\n', 'latin1');

// Characters the page must refuse, with what its message must name.
const refused = [
  ['\u20AC', 'U+20AC', 'line 3, column 4'],
  ['\u{1F600}', 'U+1F600', 'line 3, column 4'],
];

async function launch(profile) {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, userDataDir: profile, args });
}

function serve(file) {
  const server = http.createServer((request, response) => {
    server.served.push(request.url);
    if (request.url !== '/fdkeeper.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(file));
  });
  server.served = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function waitForFile(file) {
  for (let tries = 0; tries < 200 && !fs.existsSync(file); tries++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return fs.readFileSync(file);
}

// Opens the page and returns helpers that drive it as a person would.
async function openPage(browser, url, downloads) {
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url);
  let runs = 0;
  const ui = {
    page,
    requests,
    text: (selector) => page.$eval(selector, (e) => e.textContent),
    shown: (selector) => page.$eval(selector, (e) => !e.hidden),
    async setOptions(flags) {
      for (const { flag } of BOX_OPTIONS) {
        const box = `input[value="${flag}"]`;
        if ((await page.$eval(box, (e) => e.checked)) !== flags.includes(flag)) await page.click(box);
      }
    },
    // Sets the "closure of" field as a person leaves it, without typing:
    // the closure is for the next run.
    async setClosure(text) {
      await page.$eval('#closure', (e, value) => {
        e.value = value;
        e.dispatchEvent(new Event('change', { bubbles: true }));
      }, text);
    },
    // Waits for the closure's block to show the answer for the field's
    // names; returns its text.
    async closureBlock() {
      await page.waitForFunction(() => {
        const block = document.querySelector('.block[data-flag="--closure"]');
        return block !== null && !block.classList.contains('running') &&
          block.dataset.names === document.getElementById('closure').value;
      });
      return ui.text('.block[data-flag="--closure"] pre');
    },
    async typeSource(text) {
      await page.$eval('#source', (e) => { e.value = ''; });
      await page.type('#source', text);
    },
    async choose(bytes, name) {
      const file = path.join(downloads, '..', name);
      fs.writeFileSync(file, bytes);
      // The note tells when the page has read the file: empty it first.
      await page.$eval('#source-note', (e) => { e.textContent = ''; });
      await (await page.$('#file')).uploadFile(file);
      await page.waitForFunction(() => document.getElementById('source-note').textContent !== '');
    },
    // Runs by the keyboard or the button; waits for the result or the problem.
    async run(how) {
      // The count of finished runs starts again with each load of the page.
      runs = Number(await page.$eval('#output', (e) => e.dataset.runs || 0));
      if (how === 'keyboard') {
        await page.focus('#source');
        await page.keyboard.down('Control');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Control');
      } else {
        await page.click('#run');
      }
      await page.waitForFunction((n) => document.getElementById('output').dataset.runs === String(n) ||
        !document.getElementById('problem').hidden, { timeout: 120000 }, runs + 1);
      if (await ui.shown('#output')) runs++;
      return runs;
    },
    async download(button, name) {
      const file = path.join(downloads, name);
      fs.rmSync(file, { force: true });
      await page.click(button);
      return waitForFile(file);
    },
  };
  return ui;
}

// The option blocks stand between the verdict and the report, in the order
// of OPTIONS; returns their flags as the page shows them.
function blockOrder(ui) {
  return ui.page.evaluate(() => {
    const verdict = document.getElementById('verdict');
    const report = document.getElementById('report');
    const after = (a, b) => Boolean(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING);
    return [...document.querySelectorAll('.block')]
      .filter((b) => after(verdict, b) && after(b, report)).map((b) => b.dataset.flag);
  });
}

async function originTests(binary, origin, url, work, shots, probe) {
  const browser = await launch(path.join(work, `profile-${origin}`));
  const downloads = path.join(work, `downloads-${origin}`);
  fs.mkdirSync(downloads);
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const flags = BOX_OPTIONS.map((o) => o.flag);
  try {
    const ui = await openPage(browser, url, downloads);

    await check(`${origin}: typed text, every option, Ctrl+Enter: verdict and blocks as the native binary's`,
      async () => {
        await ui.typeSource(typed);
        await ui.setOptions(flags);
        // A name with ISO 8859-2 letters: the closure must find it in the source.
        await ui.setClosure('Ir\u00E1ny\u00EDt\u00F3sz\u00E1m');
        await ui.run('keyboard');
        same(await ui.text('#verdict'), notPreserving, 'verdict');
        const closed = await ui.closureBlock();
        same((await blockOrder(ui)).join(' '), ['--closure', ...flags].join(' '), 'blocks after the verdict');
        same(closed, latin2.decode(runNative(binary, typedBytes, ['--closure=Ir\xE1ny\xEDt\xF3sz\xE1m']).printed),
          '--closure');
        for (const flag of flags) {
          const native = runNative(binary, typedBytes, [flag]);
          same(await ui.text(`.block[data-flag="${flag}"] pre`), latin2.decode(native.printed), flag);
        }
        const explanation = await ui.text('.block[data-flag="--explain"] pre');
        if (!explanation.includes('{Ir\u00E1ny\u00EDt\u00F3sz\u00E1m} -> {V\u00E1ros, \u0150rs} lost')) {
          throw new Error(`explanation: ${explanation}`);
        }
        sameBytes(await ui.download('#download', 'report.txt'),
          runNative(binary, typedBytes, []).report, 'downloaded report');
        await ui.setClosure('');
      });
    if (origin === 'file') {
      await ui.page.screenshot({ path: path.join(shots, 'web.png'), fullPage: true });
    }

    await check(`${origin}: a chosen file goes in as its bytes; the download is the native report`, async () => {
      await ui.choose(chosenBytes, 'chosen.txt');
      await ui.setOptions([]);
      await ui.run('button');
      same(await ui.text('#verdict'), notPreserving, 'verdict');
      same((await blockOrder(ui)).length, 0, 'blocks without options');
      sameBytes(await ui.download('#download', 'chosen.report'),
        runNative(binary, chosenBytes, []).report, 'downloaded report');
    });

    for (const [character, codePoint, where] of refused) {
      await check(`${origin}: ${codePoint} is refused with a message, and nothing runs`, async () => {
        const before = await ui.page.$eval('#output', (e) => e.dataset.runs);
        await ui.typeSource(`A,B\n\nA->${character}\n`);
        await ui.run('button');
        const message = await ui.text('#problem');
        for (const part of [character, codePoint, where]) {
          if (!message.includes(part)) throw new Error(`message ${JSON.stringify(message)} lacks ${part}`);
        }
        same(await ui.shown('#output'), false, 'output shown');
        same(await ui.page.$eval('#output', (e) => e.dataset.runs), before, 'runs');
      });
    }

    if (origin === 'file') {
      await longAndNarrowTests(binary, ui, flags, shots);
      await pageTests(binary, browser, ui, flags, shots);
    }

    await check(`${origin}: no request leaves the page, and the page may make none`, async () => {
      const own = (u) => /^(data|blob):/.test(u) || u === url;
      const others = ui.requests.filter((u) => !own(u));
      same(others.join(' '), '', 'requests');
      // The server is up: only the page's policy can stop this request.
      same(await ui.page.evaluate((address) => fetch(address).then(() => 'made', () => 'refused'), probe),
        'refused', `a request to ${probe}`);
    });
    await ui.page.close();
  } finally {
    await browser.close();
  }
}

async function longAndNarrowTests(binary, ui, flags, shots) {
  await check('file: 10,000 dependencies: the page shows the start, the downloads hold all', async () => {
    const source = generatedSource(10000);
    await ui.choose(source, 'generated.txt');
    await ui.setOptions(flags);
    await ui.run('button');
    const native = runNative(binary, source, []);
    same(await ui.text('#verdict'), notPreserving, 'verdict');
    const shown = await ui.text('#report');
    same(shown.split('\n').length - 1, 3000, 'lines shown');
    if (!(await ui.text('#report-note')).includes('the download holds all of them')) throw new Error('no note');
    sameBytes(await ui.download('#download', 'generated.report'), native.report, 'downloaded report');
    const explained = runNative(binary, source, ['--explain']).printed;
    sameBytes(await ui.download('.block[data-flag="--explain"] button', 'explain.txt'), explained,
      'downloaded explanation');
  });

  await check('file: on a phone-width screen nothing runs off the side, and every control is labelled',
    async () => {
      await ui.page.setViewport({ width: 360, height: 780 });
      await ui.typeSource('A,B\nB,C\n\nA->B\nB->C\n');
      await ui.run('button');
      const overflow = await ui.page.evaluate(() =>
        document.documentElement.scrollWidth - document.documentElement.clientWidth);
      same(overflow, 0, 'overflow in pixels');
      const unlabelled = await ui.page.evaluate(() => [...document.querySelectorAll('input, textarea, button')]
        .filter((e) => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
        .map((e) => e.outerHTML));
      same(unlabelled.join(' '), '', 'controls without a label');
      await ui.page.setViewport({ width: 1280, height: 900 });
    });
}

// Contrast ratio of two CSS rgb() colours, after WCAG 2.
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const pageLines = (ui, selector) => ui.page.$$eval(selector, (items) => items.map((e) => e.textContent));

async function pageTests(binary, browser, ui, flags, shots) {
  const { page } = ui;
  await page.setViewport({ width: 1280, height: 900 });

  await check('file: each warning of the list shows above the verdict, as on the command line', async () => {
    await ui.setOptions([]);
    for (const [i, { name, bytes, want }] of warningSources.entries()) {
      await ui.choose(bytes, `warned-${i}.txt`);
      await ui.run('button');
      const native = latin2.decode(runNative(binary, bytes, ['--warnings']).printed).split('\n').filter(Boolean);
      const shown = [...await pageLines(ui, '#warnings li'), await ui.text('#warnings-count')];
      same(shown.join('\n'), native.join('\n'), name);
      if (!shown.some((line) => line.includes(latin2.decode(Buffer.from(want, 'latin1'))))) throw new Error(`${name}: no ${want}`);
    }
    const above = await page.evaluate(() => Boolean(document.getElementById('warnings')
      .compareDocumentPosition(document.getElementById('verdict')) & Node.DOCUMENT_POSITION_FOLLOWING));
    same(above, true, 'warnings above the verdict');
  });

  await check('file: clicking a warning puts the caret at its line', async () => {
    await ui.typeSource('A,B\nB,C\n\nA->B\nB-C\n');
    await ui.run('button');
    await page.click('#warnings li button');
    const caret = await page.$eval('#source', (e) => [document.activeElement === e, e.selectionStart, e.selectionEnd]);
    same(caret.join(' '), `true ${'A,B\nB,C\n\nA->B\n'.length} ${'A,B\nB,C\n\nA->B\n'.length}`, 'focus and caret');
  });

  await check('file: the notation button turns the textbook exercise into names, and the verdict follows', async () => {
    await ui.typeSource('ABC\nCD\n\nAB->C\nC->D\n');
    await ui.run('button');
    const [button] = await page.$$('xpath/.//button[contains(., "Rewrite as A,B")]');
    await button.click();
    const rewritten = 'A,B,C\nC,D\n\nA,B->C\nC->D\n';
    same(await page.$eval('#source', (e) => e.value), rewritten, 'rewritten source');
    same(await page.$eval('#output', (e) => e.dataset.stale), 'true', 'old result marked stale');
    await ui.run('button');
    same(await ui.text('#verdict'), latin2.decode(runNative(binary, Buffer.from(rewritten), []).report).trim().split('\n').pop(),
      'verdict');
    same(await ui.text('#verdict-en'), 'Dependency-preserving', 'English verdict');
    const [undo] = await page.$$('xpath/.//button[contains(., "Undo the rewrite")]');
    await undo.click();
    same(await page.$eval('#source', (e) => e.value), 'ABC\nCD\n\nAB->C\nC->D\n', 'undone');
  });

  await check('file: a pasted \u2192, \u27F6 or => is offered as ->', async () => {
    await ui.typeSource('A,B\nB,C\n\nA\u2192B\nB\u27F6C\nA=>C\n');
    const [button] = await page.$$('xpath/.//button[contains(., "Write them as ->")]');
    await button.click();
    same(await page.$eval('#source', (e) => e.value), 'A,B\nB,C\n\nA->B\nB->C\nA->C\n', 'source');
  });

  await check('file: a UTF-8 file is offered conversion to ISO 8859-2; declined, its bytes go as they are', async () => {
    const utf8 = Buffer.from('V\u00E1ros,Zip\n\nZip->V\u00E1ros\n', 'utf8');
    await ui.choose(utf8, 'utf8.txt');
    same(await ui.shown('#convert'), true, 'offer shown');
    await page.click('#convert-no');
    await ui.run('button');
    sameBytes(await ui.download('#download', 'utf8.report'), runNative(binary, utf8, []).report, 'declined');
    await ui.choose(utf8, 'utf8-again.txt');
    await page.click('#convert-yes');
    await ui.run('button');
    const latin = Buffer.from('V\xE1ros,Zip\n\nZip->V\xE1ros\n', 'latin1');
    sameBytes(await ui.download('#download', 'utf8-again.report'), runNative(binary, latin, []).report, 'converted');
    await ui.choose(Buffer.from('A,\u20AC\n\nA->\u20AC\n', 'utf8'), 'euro.txt');
    await page.click('#convert-yes');
    if (!(await ui.text('#problem')).includes('U+20AC')) throw new Error('no refusal');
  });

  await check('file: --decompose shows the BCNF decomposition as relations with keys, each property marked', async () => {
    await page.select('#example', 'street_city_zip.txt');
    await ui.setOptions(['--decompose']);
    await ui.run('button');
    const bcnf = '.block[data-flag="--decompose"] .design[data-design="bcnf"]';
    const texts = (selector) => page.$$eval(selector, (items) => items.map((item) => item.textContent));
    same((await texts(`${bcnf} li.relation`)).join('\n'), '{City, Zip} key {Zip}\n{Street, Zip} key {Street, Zip}',
      'relations');
    const properties = await texts(`${bcnf} li.property`);
    if (!properties.includes('\u2713 lossless join')) throw new Error(`no marked lossless join in ${properties}`);
    same((await texts(`${bcnf} li.property.fails .lost li`)).join('\n'), '{City, Street} -> {Zip}', 'lost');
    const native = runNative(binary, fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'street_city_zip.txt')),
      ['--decompose']);
    same(await ui.text('.block[data-flag="--decompose"] pre'), latin2.decode(native.printed), 'text to copy');
  });

  await check('file: the tableau is a table, the initial one beside the chased one, the all-a row or the names in no component marked', async () => {
    await page.select('#example', 'typical.txt');
    await ui.setOptions(['--lossless']);
    await ui.run('button');
    same(await ui.text('#lossless-verdict'), 'Lossless join', 'verdict');
    const tables = await page.$$eval('.block[data-flag="--lossless"] table', (ts) => ts.map((t) =>
      [...t.rows].map((r) => [...r.cells].map((c) => c.textContent + (c.classList.contains('a') ? '*' : '')).join(' ')
        + (r.classList.contains('all-a') ? ' <' : '')).join('\n')));
    same(tables.join('\n--\n'),
      'component A B C\n{A, B} a* a* b1\n{B, C} b2 a* a*\n--\ncomponent A B C\n{A, B} a* a* a* <\n{B, C} b2 a* a*',
      'tables');
    const native = runNative(binary, fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'typical.txt')), ['--lossless']);
    same(await ui.text('.block[data-flag="--lossless"] pre'), latin2.decode(native.printed), 'text to copy');
    // A name in no component has a column no row fills: marked, and named.
    await ui.typeSource('A,B\n\nA->B\nB->E\n');
    await ui.run('button');
    same(await page.$$eval('.block[data-flag="--lossless"] figure:last-of-type th.outside',
      (ths) => ths.map((th) => th.textContent).join(' ')), 'E', 'marked column');
    same(await page.$eval('.block[data-flag="--lossless"] p.note .outside', (e) => e.textContent), '{E}', 'named');
  });

  await check('file: a verdict for each question at the top; both colours reach 4.5:1 in both schemes', async () => {
    const measured = [];
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      for (const example of ['typical.txt', 'emp_proj_lossy.txt']) {
        await page.select('#example', example);
        await ui.run('button');
        for (const selector of ['#verdict-en', '#verdict', '#lossless-verdict .verdict-main']) {
          const [fg, bg] = await page.$eval(selector, (e) =>
            [getComputedStyle(e).color, getComputedStyle(document.body).backgroundColor]);
          const ratio = contrast(fg, bg);
          measured.push(`${scheme} ${example} ${selector} ${ratio.toFixed(2)}`);
          if (ratio < 4.5) throw new Error(`${scheme} ${example} ${selector}: ${fg} on ${bg} is ${ratio.toFixed(2)}:1`);
        }
      }
    }
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    same(await page.$eval('#verdict', (e) => e.lang), 'hu', 'lang of the Hungarian verdict');
    same(await ui.text('#verdict-en'), 'Not dependency-preserving', 'English verdict');
    same(await ui.text('#lossless-verdict'), 'Lossy join', 'lossless verdict');
  });

  await check('file: the format is linked to the text box, the output regions are named, progress is announced',
    async () => {
      const found = await page.evaluate(() => {
        const area = document.getElementById('source');
        const described = document.getElementById(area.getAttribute('aria-describedby'));
        const regions = [...document.querySelectorAll('#output section')].map((s) =>
          s.getAttribute('aria-label') || (document.getElementById(s.getAttribute('aria-labelledby')) || {}).textContent || '');
        return { described: described ? described.textContent : '', unnamed: regions.filter((r) => !r).length,
          live: document.getElementById('status').getAttribute('aria-live') };
      });
      if (!found.described.includes('empty line')) throw new Error(`described by ${found.described}`);
      same(found.unnamed, 0, 'unnamed regions');
      same(found.live, 'polite', 'aria-live of the progress');
    });

  await check('file: --cover shows the cover with its count line, --project each component\'s dependencies', async () => {
    await ui.typeSource('A,B\nB,C\n\nA->B\nB->C\nA->C\n');
    await ui.setOptions(['--cover', '--project']);
    await ui.run('button');
    same((await blockOrder(ui)).join(' '), '--cover --project', 'blocks');
    const cover = (await ui.text('.block[data-flag="--cover"] pre')).split('\n');
    if (!cover.includes('2 dependencies, from 3')) throw new Error(`cover: ${cover.join('\n')}`);
    const projected = (await ui.text('.block[data-flag="--project"] pre')).split('\n');
    same(projected.slice(0, 2).join('\n'), '{A, B}: 1 dependency\n  {A} -> {B}', 'first component');
  });

  await check('file: typing a set in "closure of" shows its closure at once, in block order, without a new run',
    async () => {
      await page.select('#example', 'typical.txt');
      await ui.setOptions(['--cover', '--explain']);
      await ui.run('button');
      const runs = await page.$eval('#output', (e) => e.dataset.runs);
      const explained = await ui.text('.block[data-flag="--explain"] pre');
      await page.type('#closure', 'A,B');
      same(await ui.closureBlock(), '{A, B}+ = {A, B, C}\n  {B} -> {C} adds {C}\n', 'closure');
      same((await blockOrder(ui)).join(' '), '--closure --cover --explain', 'blocks');
      same(await page.$eval('#output', (e) => [e.dataset.runs, e.dataset.stale].join(' ')), `${runs} false`,
        'runs and staleness');
      same(await ui.text('.block[data-flag="--explain"] pre'), explained, 'the other blocks');
      // Emptied, the field takes its block away.
      await page.$eval('#closure', (e) => e.select());
      await page.keyboard.press('Backspace');
      await page.waitForFunction(() => document.querySelector('.block[data-flag="--closure"]') === null);
    });

  await check('file: results are marked out of date on an edit; the source and options survive a reload', async () => {
    await ui.typeSource('A,B\n\nA->B\n');
    await ui.setOptions(['--explain']);
    await ui.run('button');
    await page.type('#closure', 'B');
    same(await page.$eval('#output', (e) => e.dataset.stale), 'false', 'fresh');
    await page.focus('#source');
    await page.keyboard.type('B->A\n');
    same(await page.$eval('#output', (e) => e.dataset.stale), 'true', 'after an edit');
    await page.reload();
    same(await page.$eval('#source', (e) => e.value), 'A,B\n\nA->B\nB->A\n', 'source after a reload');
    same(await page.$eval('input[value="--explain"]', (e) => e.checked), true, 'option after a reload');
    same(await page.$eval('#closure', (e) => e.value), 'B', 'closure after a reload');
    await page.focus('#closure');
    await page.keyboard.press('Backspace');
  });

  await check('file: the link to this exercise opens the same source and options in a fresh page', async () => {
    await ui.typeSource('Zip,City\n\nCity->Zip\n');
    await ui.setOptions(['--repair']);
    await page.click('#link');
    const url = await page.evaluate(() => location.href);
    if (!url.includes('#')) throw new Error(`no fragment in ${url}`);
    await ui.typeSource('something else\n');  // the storage now holds other text
    const other = await browser.newPage();
    await other.goto(url);
    same(await other.$eval('#source', (e) => e.value), 'Zip,City\n\nCity->Zip\n', 'source');
    same(await other.$eval('input[value="--repair"]', (e) => e.checked), true, '--repair');
    same(await other.$eval('input[value="--explain"]', (e) => e.checked), false, '--explain');
    await other.close();
  });

  await check('file: 10,000 dependencies with every option: the verdict shows while blocks run; Cancel starts afresh',
    async () => {
      await ui.choose(generatedSource(10000), 'generated.txt');
      await ui.setOptions(flags);
      const before = Number(await page.$eval('#output', (e) => e.dataset.verdicts || 0));
      await page.click('#run');
      await page.waitForFunction((n) => Number(document.getElementById('output').dataset.verdicts) === n, {}, before + 1);
      // One look and the click in one task of the page, so that no block
      // can finish between what is seen and the click.
      const seen = await page.evaluate(() => {
        const cancel = document.getElementById('cancel');
        const state = {
          running: document.querySelectorAll('.block.running').length,
          status: document.getElementById('status').textContent,
          cancelShown: !cancel.hidden,
        };
        if (state.cancelShown) cancel.click();
        return state;
      });
      same(await ui.text('#verdict'), notPreserving, 'verdict');
      if (seen.running === 0) throw new Error('every block was done with the verdict');
      if (!seen.status.includes('still running')) throw new Error(seen.status);
      same(seen.cancelShown, true, 'Cancel shown');
      if (!(await ui.text('#status')).startsWith('Cancelled after')) throw new Error(await ui.text('#status'));
      same(await page.$eval('#output', (e) => e.dataset.running), 'false', 'running after Cancel');
      await page.select('#example', 'typical.txt');
      await ui.run('button');
      same(await ui.text('#verdict-en'), 'Dependency-preserving', 'the fresh worker runs');
    });

  await check('file: at 390 px, teach.txt with --explain shows missing {Instructor} with no sideways scrolling',
    async () => {
      await page.setViewport({ width: 390, height: 844 });
      await page.select('#example', 'teach.txt');
      await ui.setOptions(['--explain']);
      await ui.run('button');
      const explained = await ui.text('.block[data-flag="--explain"] pre');
      if (!explained.includes('missing {Instructor}')) throw new Error(explained);
      const overflow = await page.evaluate(() => [document.documentElement.scrollWidth - document.documentElement.clientWidth,
        ...[...document.querySelectorAll('#output pre')].map((p) => p.scrollWidth - p.clientWidth)]);
      same(overflow.filter((n) => n > 0).length, 0, `overflow in pixels ${overflow.join(' ')}`);
      same(await page.$eval('#source', (e) => getComputedStyle(e).whiteSpace), 'pre', 'text box wrapping');
      await page.screenshot({ path: path.join(shots, 'web-phone.png'), fullPage: true });
      await page.setViewport({ width: 1280, height: 900 });
    });
}

async function browserTests(binary, pagePath, webBuild) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fdkeeper-browser-'));
  const server = await serve(pagePath);
  try {
    const address = `http://127.0.0.1:${server.address().port}`;
    const probe = `${address}/probe`;
    await originTests(binary, 'file', pathToFileURL(path.resolve(pagePath)).href, work, webBuild, probe);
    await originTests(binary, 'http', `${address}/fdkeeper.html`, work, webBuild, probe);
    await check('http: the server was asked for the page and nothing else', () => {
      same(server.served.join(' '), '/fdkeeper.html', 'served');
    });
  } finally {
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

module.exports = { browserTests };
