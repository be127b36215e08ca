// Times the page's WebAssembly engine in Node.js, as the page's worker runs
// it: the report with the warnings, then each option's block from a run of
// its own. Prints one Markdown row per source: the median of five rounds of
// each step, in milliseconds. The sources are the page test's generated
// source of 10,000 dependencies and any files named after the engine.
// Run after `make web`: node bench/page.js build-web/fdkeeper_engine.js [file...]
'use strict';

const fs = require('fs');
const path = require('path');
const { OPTIONS } = require('../web/options');
const { runReport, runBlock } = require('../web/runner');
const { generatedSource } = require('../web/test/native');

const ROUNDS = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function timed(step) {
  const start = process.hrtime.bigint();
  const { status } = step();
  if (status !== 0) throw new Error(`a run ended with status ${status}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

async function main() {
  const [enginePath, ...files] = process.argv.slice(2);
  if (!enginePath) {
    console.error('usage: node bench/page.js <fdkeeper_engine.js> [file...]');
    process.exit(2);
  }
  const engine = await require(path.resolve(enginePath))();
  const sources = [
    ['generated, 10,000 dependencies', generatedSource(10000)],
    ...files.map((file) => [path.basename(file), fs.readFileSync(file)]),
  ];
  const flags = OPTIONS.map((o) => o.flag);
  console.log(`| source | report and warnings | ${flags.join(' | ')} |`);
  console.log(`|---|---|${flags.map(() => '---|').join('')}`);
  for (const [name, source] of sources) {
    const report = [];
    const blocks = flags.map(() => []);
    for (let round = 0; round < ROUNDS; round++) {
      report.push(timed(() => runReport(engine, source)));
      flags.forEach((flag, i) => blocks[i].push(timed(() => runBlock(engine, flag))));
    }
    const cells = [report, ...blocks].map((times) => `${median(times).toFixed(0)} ms`);
    console.log(`| ${name} | ${cells.join(' | ')} |`);
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
