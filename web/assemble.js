#!/usr/bin/env node
// Writes the one-file page: page.html with the style, the page's script, and
// the worker's script (the engine, runner.js and worker.js) inlined, so that
// it opens from file:// and fetches nothing.
// Usage: assemble.js ENGINE_JS OUTPUT_HTML
'use strict';
const fs = require('fs');
const path = require('path');

const [enginePath, outputPath] = process.argv.slice(2);
const part = (name) => fs.readFileSync(path.join(__dirname, name), 'utf8');

// Inside a <script> element these would end it or change how it is read.
function inlinable(name, text) {
  if (/<\/script|<!--/i.test(text)) {
    throw new Error(`${name} holds </script or <!-- and cannot be inlined`);
  }
  return text;
}

// The files of examples/ for the page's picker, as the text they stand for
// in ISO 8859-2.
const examplesDir = path.join(__dirname, '..', 'examples');
const latin2 = new TextDecoder('iso-8859-2');
const examples = fs.readdirSync(examplesDir).filter((name) => name.endsWith('.txt')).sort()
  .map((name) => ({ name, text: latin2.decode(fs.readFileSync(path.join(examplesDir, name))) }));
const examplesScript = `const EXAMPLES = ${JSON.stringify(examples).replace(/</g, '\\u003C')};`;

const pieces = {
  '/*STYLE*/': part('page.css'),
  '/*SCRIPT*/': inlinable('page script',
    [part('latin2.js'), part('options.js'), examplesScript, part('page.js')].join('\n')),
  '/*WORKER*/': inlinable('worker script',
    [fs.readFileSync(enginePath, 'utf8'), part('runner.js'), part('worker.js')].join('\n')),
};
let html = part('page.html');
for (const [marker, text] of Object.entries(pieces)) {
  if (!html.includes(marker)) throw new Error(`page.html has no ${marker}`);
  html = html.replace(marker, () => text);
}
fs.writeFileSync(outputPath, html);
