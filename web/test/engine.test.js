// The WebAssembly build in Node.js against the native binary: for every
// source, the report and each option's block must be the same bytes.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { check, sameBytes, same } = require('./harness');
const { runNative, generatedSource, warningSources } = require('./native');
const { OPTIONS } = require('../options');
const { runEngine, WARNINGS_FLAG } = require('../runner');

const examples = path.join(__dirname, '..', '..', 'examples');

// Sources where reading bytes could go differently in the in-memory file
// system than on disk; the line rules themselves are tested natively.
const edgeSources = [
  ['an empty file', ''],
  ['CR LF and no final line feed', 'A,B\r\nB,C\r\n\r\nA->B\r\nB->C'],
  ['ISO 8859-2 and UTF-8 bytes as they are', 'V\xE1ros,Ir\xF5\nIr\xF5,\xC3\xA9\n\nV\xE1ros->\xC3\xA9\n'],
  ['a NUL byte inside a line', 'A,B\0C\nB,C\n\nA->B\0\nA->C\n'],
  ['a line cut at 31999 bytes', `A,${'x'.repeat(40000)}\n\nA->x\n`],
  ['the empty name', ',A\n\n->A\nA->\n'],
];

// The set whose closure a source is asked for: the first two names of its
// first line, as bytes, one character each (the runner's arguments), so that
// the closure grows on most sources and meets their ISO 8859-2 names. A NUL
// or a CR, which no argument holds as typed, is left out.
function closureArgument(source) {
  const first = Buffer.from(source).toString('latin1').split('\n')[0];
  return `--closure=${first.split(',').slice(0, 2).join(',').replace(/[\0\r]/g, '')}`;
}

// Each option as the runs pass it: its flag, or its flag and value.
const argumentsFor = (source) => OPTIONS.map((o) => (o.value ? closureArgument(source) : o.flag));

async function engineTests(binary, enginePath) {
  const engine = await require(path.resolve(enginePath))();
  const sources = [
    ...fs.readdirSync(examples).sort().map((name) =>
      [`examples/${name}`, fs.readFileSync(path.join(examples, name))]),
    ...edgeSources.map(([name, text]) => [name, Buffer.from(text, 'latin1')]),
    ['a generated source of 10,000 dependencies', generatedSource(10000)],
    ...warningSources.map((w) => [`warnings: ${w.name}`, w.bytes]),
  ];
  for (const [name, source] of sources) {
    await check(`engine: ${name}: report and blocks as the native binary's`, () => {
      const flags = argumentsFor(source);
      const page = runEngine(engine, source, flags);
      same(page.status, 0, 'status');
      const plain = runNative(binary, source, []);
      sameBytes(page.report, plain.report, 'report');
      same(page.blocks.map((b) => b.flag).join(' '), flags.join(' '), 'blocks');
      const warned = runNative(binary, source, [WARNINGS_FLAG]);
      sameBytes(page.warnings, warned.printed, 'warnings');
      sameBytes(page.report, warned.report, 'report with --warnings');
      for (const { flag, bytes } of page.blocks) {
        const alone = runNative(binary, source, [flag]);
        sameBytes(bytes, alone.printed, `${flag} block`);
        sameBytes(page.report, alone.report, `report with ${flag}`);
      }
      // All options in one run print their blocks in the same order, an
      // empty line between them: the blocks shown one by one are the whole.
      const together = runNative(binary, source, [WARNINGS_FLAG, ...flags]);
      const joined = [page.warnings, ...page.blocks.map((b) => b.bytes)]
        .flatMap((bytes, i) => (i ? [Buffer.from('\n'), bytes] : [bytes]));
      sameBytes(Buffer.concat(joined), together.printed, 'all blocks together');
    });
  }
  // The page's list and the tool's option table must not drift apart: the
  // warnings always run, and every other option gets its check box.
  await check('engine: the page offers every option of --help, in its order', () => {
    const help = execFileSync(binary, ['--help']).toString('latin1');
    const listed = help.split('\n').filter((line) => line.startsWith('  --'))
      .map((line) => line.trim().split(/\s+/)[0]);
    const spelled = OPTIONS.map((o) => (o.value ? `${o.flag}=${o.value}` : o.flag));
    same(listed.join(' '), [WARNINGS_FLAG, ...spelled].join(' '), 'options');
  });
  await check('engine: --closure takes an ISO 8859-2 name as the bytes the source holds', () => {
    const source = Buffer.from('V\xE1ros,Zip\n\nV\xE1ros->Zip\n', 'latin1');
    const page = runEngine(engine, source, ['--closure=V\xE1ros']);
    const first = Buffer.from(page.blocks[0].bytes).toString('latin1').split('\n')[0];
    same(first, '{V\xE1ros}+ = {V\xE1ros, Zip}', 'first line');
  });
  await check('engine: each warning of the list appears for its case', () => {
    for (const { name, bytes, want } of warningSources) {
      const printed = Buffer.from(runNative(binary, bytes, [WARNINGS_FLAG]).printed).toString('latin1');
      if (!printed.includes(want)) throw new Error(`${name}: ${JSON.stringify(printed)} lacks ${JSON.stringify(want)}`);
    }
  });
  await check('engine: a plain run gives the report and no block', () => {
    const source = fs.readFileSync(path.join(examples, 'typical.txt'));
    const page = runEngine(engine, source, []);
    sameBytes(page.report, runNative(binary, source, []).report, 'report');
    same(page.blocks.length, 0, 'blocks');
  });
}

module.exports = { engineTests };
