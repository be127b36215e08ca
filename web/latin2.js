// ISO 8859-2 both ways: the page shows the engine's bytes as text, and hands
// typed text to the engine as bytes. Both directions take time and memory
// linear in their input.
'use strict';

const latin2Decoder = new TextDecoder('iso-8859-2');

// Returns the text that ISO 8859-2 bytes stand for.
function decodeLatin2(bytes) {
  return latin2Decoder.decode(bytes);
}

// The byte of each character, read off the decoder itself so that the two
// directions cannot disagree. Every byte decodes to one UTF-16 unit.
const latin2Bytes = (() => {
  const all = new Uint8Array(256).map((_, i) => i);
  const text = latin2Decoder.decode(all);
  return new Map(Array.from(text, (ch, i) => [ch, i]));
})();

// Returns { bytes } for text that ISO 8859-2 can hold, or { refused } naming
// the first character it cannot, with its code point, line and column.
function encodeLatin2(text) {
  const bytes = new Uint8Array(text.length);
  let length = 0;
  let line = 1;
  let column = 1;
  for (const ch of text) {  // by code point: an emoji is one character
    const byte = latin2Bytes.get(ch);
    if (byte === undefined) {
      const code = ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
      return { refused: { character: ch, codePoint: `U+${code}`, line, column } };
    }
    bytes[length++] = byte;
    if (ch === '\n') {
      line++;
      column = 1;
    } else {
      column++;
    }
  }
  return { bytes: bytes.slice(0, length) };
}

if (typeof module === 'object') module.exports = { decodeLatin2, encodeLatin2 };
