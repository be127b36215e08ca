#!/usr/bin/env node
// make web-test: the WebAssembly engine in Node.js against the native binary,
// then the page in headless Chromium; ends with `N passed, M failed`.
// Usage: run.js NATIVE_BINARY WEB_BUILD_DIR
'use strict';

const path = require('path');
const { results } = require('./harness');
const { engineTests } = require('./engine.test');
const { browserTests } = require('./browser.test');

async function main() {
  const [binary, webBuild] = process.argv.slice(2);
  await engineTests(binary, path.join(webBuild, 'fdkeeper_engine.js'));
  await browserTests(binary, path.join(webBuild, 'fdkeeper.html'), webBuild);
}

main()
  .catch((error) => {
    results.failed++;
    console.log(`FAIL the tests stopped: ${error.stack || error}`);
  })
  .finally(() => {
    console.log(`${results.passed} passed, ${results.failed} failed`);
    process.exitCode = results.failed > 0 ? 1 : 0;
  });
