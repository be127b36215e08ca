/*
 * Holds the table of options and the two readers of it: one turns arguments into choices by table
 * position, the other lays out the help. The run later indexes the same table with those positions
 * to print the chosen blocks, so the order of the entries is the order of the output.
 */
#include "cli/options.h"

#include <algorithm>

#include "cli/closure_block.h"
#include "cli/cover_block.h"
#include "cli/decompose_block.h"
#include "cli/explain.h"
#include "cli/lossless_block.h"
#include "cli/messages.h"
#include "cli/normal_forms_block.h"
#include "cli/project_block.h"
#include "cli/repair_block.h"
#include "cli/warnings.h"

namespace fdkeeper {

namespace {

// The blocks of the options without a value, which ignore it.
template <void (*write)(std::ostream&, const Sections&)>
void withoutValue(std::ostream& out, const Sections& sections,
                  const std::string& /*value*/) {
  // The block's function is a template parameter, so each use is a plain function that fits
  // WriteBlock. The parameter's type also picks the overload of writeRepairBlock that takes
  // Sections.
  write(out, sections);
}

}  // namespace

const std::vector<Option>& options() {
  // The trailing flags go by position: the one true of --warnings sets countsUnread, while the
  // false, true of --explain set takesVerdictEngine alone.
  static const std::vector<Option> table = {
      {"--warnings", nullptr,
       "what in the source may be read otherwise than meant",
       withoutValue<writeWarningsBlock>, true},
      {"--closure", "NAMES",
       "the closure of the names (a component line), step by step",
       writeClosureBlock},
      {"--cover", nullptr,
       "a minimum cover of the dependencies, and the steps to it",
       withoutValue<writeCoverBlock>},
      {"--explain", nullptr, "every dependency, preserved or lost",
       withoutValue<writeExplainBlock>, false, true},
      {"--lossless", nullptr,
       "whether the join is lossless, and the chased tableau",
       withoutValue<writeLosslessBlock>},
      {"--project", nullptr,
       "the dependencies that hold on each component and on the schema",
       withoutValue<writeProjectBlock>},
      {"--normal-forms", nullptr,
       "the keys and normal form of each component and of the schema",
       withoutValue<writeNormalFormsBlock>},
      {"--repair", nullptr,
       "the components to add to preserve and join losslessly",
       withoutValue<writeRepairBlock>},
      {"--decompose", nullptr,
       "a 3NF synthesis and a BCNF decomposition of the schema, each "
       "property checked",
       withoutValue<writeDecomposeBlock>},
  };
  return table;
}

Choice chooseOptions(const std::vector<std::string>& arguments) {
  const std::vector<Option>& table = options();
  Choice choice;
  // Both vectors match the table in size, even on an error, so a position in one is valid in the
  // other.
  choice.chosen.assign(table.size(), false);
  choice.values.assign(table.size(), std::string());
  for (const std::string& argument : arguments) {
    // Only the first '=' splits, so "--closure=A=B" has the value "A=B"; without one, substr takes
    // the whole argument as the name.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    std::size_t i = 0;
    while (i < table.size() && name != table[i].name) ++i;
    const bool hasValue = equals != std::string::npos;
    // The end of the table is tested first, so table[i] is never read past it. "--closure" and
    // "--cover=x" both fail here, while "--closure=" passes with an empty value.
    if (i == table.size() || hasValue != (table[i].value != nullptr)) {
      choice.error = kUnknownOption + argument;
      return choice;
    }
    // Compared by position, so a second --closure is a repeat even with another value.
    if (choice.chosen[i]) {
      choice.error = kRepeatedOption + argument;
      return choice;
    }
    choice.chosen[i] = true;
    if (hasValue) choice.values[i] = argument.substr(equals + 1);
  }
  return choice;
}

std::string helpText() {
  std::string text = kHelp;
  const auto spelled = [](const Option& option) {
    std::string name = option.name;
    if (option.value != nullptr) name += std::string("=") + option.value;
    return name;
  };
  // The first pass finds the widest spelling, so that the second can align the help texts.
  std::size_t width = 0;
  for (const Option& option : options()) {
    width = std::max(width, spelled(option).size());
  }
  for (const Option& option : options()) {
    const std::string name = spelled(option);
    // width is the maximum, so the subtraction cannot wrap. "--closure=NAMES" is widest at 15, so
    // "--cover" (7) gets 10 spaces. The newline goes before each entry, leaving the last line for
    // the caller to end.
    text +=
        "\n  " + name + std::string(width - name.size() + 2, ' ') + option.help;
  }
  return text;
}

}  // namespace fdkeeper
