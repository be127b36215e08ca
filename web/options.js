// The command line's options that the page offers, in the order the tool
// prints their blocks. Each gets a check box and, when it is checked, a block
// of its own after the verdict; an option that takes a value (value names it
// as --help does) gets a text field instead, and its block while the field
// holds text. The tests go through the same list.
'use strict';

const OPTIONS = [
  { flag: '--closure', value: 'NAMES', label: 'Closure of', heading: 'Closure',
    help: 'names separated by commas, as in a component line; shown as you type' },
  { flag: '--cover', label: 'Find a minimum cover, with the steps to it', heading: 'A minimum cover' },
  { flag: '--explain', label: 'Explain each dependency', heading: 'Each dependency, kept or lost' },
  { flag: '--lossless', label: 'Test the join for losslessness', heading: 'Lossless join: the chase' },
  { flag: '--project', label: 'Show the dependencies that hold on each component and the schema',
    heading: 'Dependencies on each component' },
  { flag: '--normal-forms', label: 'Find keys and normal forms', heading: 'Keys and normal forms' },
  { flag: '--repair', label: 'Suggest components to add', heading: 'Components to add' },
  { flag: '--decompose', label: 'Design from scratch: a 3NF synthesis and a BCNF decomposition',
    heading: 'Designs from the schema' },
];

// The options with a check box.
const BOX_OPTIONS = OPTIONS.filter((o) => !o.value);

if (typeof module === 'object') module.exports = { OPTIONS, BOX_OPTIONS };
