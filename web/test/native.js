// The native binary, run the way a person runs it, for the tests to compare
// the page's engine with; and the sources that both are given.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

// Runs the binary with the flags on the source bytes; returns its exit
// status, its standard output and the report, all as bytes.
function runNative(binary, source, flags) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fdkeeper-web-'));
  try {
    const sourcePath = path.join(dir, 'source.txt');
    const reportPath = path.join(dir, 'report.txt');
    fs.writeFileSync(sourcePath, source);
    const run = spawnSync(binary, [...flags, sourcePath, reportPath]);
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

module.exports = { runNative, generatedSource };
