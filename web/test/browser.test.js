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
const { runNative, generatedSource } = require('./native');
const { OPTIONS } = require('../options');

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
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(url);
  let runs = 0;
  const ui = {
    page,
    requests,
    text: (selector) => page.$eval(selector, (e) => e.textContent),
    shown: (selector) => page.$eval(selector, (e) => !e.hidden),
    async setOptions(flags) {
      for (const { flag } of OPTIONS) {
        const box = `input[value="${flag}"]`;
        if ((await page.$eval(box, (e) => e.checked)) !== flags.includes(flag)) await page.click(box);
      }
    },
    async typeSource(text) {
      await page.$eval('#source', (e) => { e.value = ''; });
      await page.type('#source', text);
    },
    async choose(bytes, name) {
      const file = path.join(downloads, '..', name);
      fs.writeFileSync(file, bytes);
      await (await page.$('#file')).uploadFile(file);
      await page.waitForFunction(() => document.getElementById('source-note').textContent !== '');
    },
    // Runs by the keyboard or the button; waits for the result or the problem.
    async run(how) {
      if (how === 'keyboard') {
        await page.focus('#source');
        await page.keyboard.down('Control');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Control');
      } else {
        await page.click('#run');
      }
      await page.waitForFunction((n) => document.getElementById('output').dataset.runs === String(n) ||
        !document.getElementById('problem').hidden, {}, runs + 1);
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
  const flags = OPTIONS.map((o) => o.flag);
  try {
    const ui = await openPage(browser, url, downloads);

    await check(`${origin}: typed text, every option, Ctrl+Enter: verdict and blocks as the native binary's`,
      async () => {
        await ui.typeSource(typed);
        await ui.setOptions(flags);
        await ui.run('keyboard');
        same(await ui.text('#verdict'), notPreserving, 'verdict');
        same((await blockOrder(ui)).join(' '), flags.join(' '), 'blocks after the verdict');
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

    if (origin === 'file') await longAndNarrowTests(binary, ui, flags, shots);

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
      await ui.page.screenshot({ path: path.join(shots, 'web-phone.png'), fullPage: true });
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
