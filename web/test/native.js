// The native binary, run the way a person runs it, for the tests to compare
// the page's engine with; and the sources that both are given.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

// Node.js hands a process its arguments as UTF-8. An argument that holds
// other bytes (a flag is a string of bytes, one character each, as the
// page's runner takes it: --closure=V\xE1ros) goes through the shell's
// printf instead, each such byte written as an octal escape.
function spawnWithBytes(binary, args) {
  // The blocks of a large source run to megabytes (--cover prints each step).
  const maxBuffer = 1 << 30;
  if (!args.some((arg) => /[^\x00-\x7F]/.test(arg))) return spawnSync(binary, args, { maxBuffer });
  const env = { ...process.env, FDKEEPER_BINARY: binary };
  const words = args.map((arg, i) => {
    env[`FDKEEPER_ARG_${i}`] = arg.replace(/[\\\x80-\xFF]/g,
      (ch) => `\\0${ch.charCodeAt(0).toString(8).padStart(3, '0')}`);
    return `"$(printf %b "$FDKEEPER_ARG_${i}")"`;
  });
  return spawnSync('/bin/sh', ['-c', `exec "$FDKEEPER_BINARY" ${words.join(' ')}`], { env, maxBuffer });
}

// Runs the binary with the flags on the source bytes; returns its exit
// status, its standard output and the report, all as bytes.
function runNative(binary, source, flags) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fdkeeper-web-'));
  try {
    const sourcePath = path.join(dir, 'source.txt');
    const reportPath = path.join(dir, 'report.txt');
    fs.writeFileSync(sourcePath, source);
    const run = spawnWithBytes(binary, [...flags, sourcePath, reportPath]);
    if (run.error) throw run.error;
    const report = fs.existsSync(reportPath) ? fs.readFileSync(reportPath) : null;
    return { status: run.status, printed: run.stdout, report };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A source of n dependencies over 2,000 attributes in 40 components, from a
// fixed seed: many are lost, and some names hold ISO 8859-2 letters.
function generatedSource(n) {
  let seed = 12345;
  const next = (limit) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % limit;
  };
  const name = (i) => (i % 7 === 0 ? `\xE1rt\xE9k${i}` : `a${i}`);
  const lines = [];
  for (let c = 0; c < 40; c++) {
    const members = [];
    for (let k = 0; k < 60; k++) members.push(name(next(2000)));
    lines.push(members.join(','));
  }
  lines.push('');
  for (let d = 0; d < n; d++) {
    const left = [name(next(2000)), name(next(2000))];
    lines.push(`${left.join(', ')} -> ${name(next(2000))}`);
  }
  return Buffer.from(lines.join('\n') + '\n', 'latin1');
}

// A source for each thing --warnings names, with a piece of the line it must
// print; the command line, the engine and the page are held to them.
const warningSources = [
  ['an empty box', '', 'source: empty'],
  ['a line of spaces between the sections', 'A,B\n   \nA->B\n', 'line 2: a line of spaces'],
  ['a missing empty line', 'A,B\nB,C\nA->B\nB->C\n', 'line 3: "->" in 2 component lines'],
  ['a leading empty line', '\nA,B\n\nA->B\n', 'line 1: empty'],
  ['B-C for B->C', 'A,B\nB,C\n\nA->B\nB-C\n', 'line 5: no "->"'],
  ['two arrows', 'A,B\n\nA->B->C\n', 'line 3: more than one "->"'],
  ['a second empty line', 'A,B\nB,C\n\nA->B\n\nB->C\n', 'line 6: 1 line after the empty line'],
  ['a cut line', `A,${'x'.repeat(32000)}\n\nA->B\n`, 'line 1: longer than 31999 bytes'],
  ['a NUL byte', 'A,B\0C\n\nA->B\n', 'line 1: a NUL byte'],
  ['no dependencies', 'A,B\n', 'source: no dependencies'],
  ['no components', ' \n\nA->B\n', 'source: no components'],
  ['zip and Zip', 'Street,zip\nZip,City\n\nStreet->Zip\n', 'line 2: {Zip} differs from {zip} (line 1) only in letter case'],
  ['a no-break space', 'Zip\xA0,City\nZip,Street\n\nStreet->Zip\n', 'only in a no-break space at its end'],
  ['a trailing tab', 'A\t,B\n\nB->A\t\n', 'line 1: {A\t} has a tab at its end'],
  ['a name in no component', 'A,B\n\nA->C\n', 'line 3: {C} is in no component'],
  ['UTF-8 bytes', 'Ir\xC3\xA1ny\xC3\xADt\xC3\xB3sz\xC3\xA1m,V\xC3\xA1ros\n\nV\xC3\xA1ros->Ir\xC3\xA1ny\xC3\xADt\xC3\xB3sz\xC3\xA1m\n',
    'look like UTF-8 text'],
  ['single-letter notation', 'ABC,CD\n\nAB->C\nC->D\n', 'source: every name is capital letters'],
].map(([name, text, want]) => ({ name, bytes: Buffer.from(text, 'latin1'), want }));

module.exports = { runNative, generatedSource, warningSources };
