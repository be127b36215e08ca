// A small test harness: named checks, each passing or failing with a reason,
// and the closing line `N passed, M failed`.
'use strict';

const results = { passed: 0, failed: 0 };

// Runs fn (which may be async) as one check; a thrown error fails it.
async function check(name, fn) {
  try {
    await fn();
    results.passed++;
    console.log(`ok   ${name}`);
  } catch (error) {
    results.failed++;
    console.log(`FAIL ${name}\n     ${String(error.stack || error).split('\n').join('\n     ')}`);
  }
}

// Throws unless the two byte arrays are equal, naming the first difference.
function sameBytes(got, want, what) {
  const a = Buffer.from(got);
  const b = Buffer.from(want);
  if (a.equals(b)) return;
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) at++;
  const around = (x) => JSON.stringify(x.subarray(Math.max(0, at - 20), at + 20).toString('latin1'));
  throw new Error(`${what}: ${a.length} bytes, want ${b.length}; first difference at byte ${at}: ` +
                  `${around(a)} against ${around(b)}`);
}

function same(got, want, what) {
  if (got !== want) throw new Error(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
}

module.exports = { check, sameBytes, same, results };
