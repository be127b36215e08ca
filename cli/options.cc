#include "cli/options.h"

#include <algorithm>

#include "cli/explain.h"
#include "cli/lossless_block.h"
#include "cli/messages.h"
#include "cli/normal_forms_block.h"
#include "cli/repair_block.h"
#include "cli/warnings.h"

namespace fdkeeper {

const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {"--warnings", "what in the source may be read otherwise than meant",
       writeWarningsBlock, true},
      {"--explain", "every dependency, preserved or lost", writeExplainBlock,
       false, true},
      {"--lossless", "whether the join is lossless, and the chased tableau",
       writeLosslessBlock, false},
      {"--normal-forms",
       "the keys and normal form of each component and of the schema",
       writeNormalFormsBlock, false},
      {"--repair", "the components to add to preserve and join losslessly",
       writeRepairBlock, false},
  };
  return table;
}

Choice chooseOptions(const std::vector<std::string>& arguments) {
  const std::vector<Option>& table = options();
  Choice choice;
  choice.chosen.assign(table.size(), false);
  for (const std::string& argument : arguments) {
    std::size_t i = 0;
    while (i < table.size() && argument != table[i].name) ++i;
    if (i == table.size()) {
      choice.error = kUnknownOption + argument;
      return choice;
    }
    if (choice.chosen[i]) {
      choice.error = kRepeatedOption + argument;
      return choice;
    }
    choice.chosen[i] = true;
  }
  return choice;
}

std::string helpText() {
  std::string text = kHelp;
  std::size_t width = 0;
  for (const Option& option : options()) {
    width = std::max(width, std::string(option.name).size());
  }
  for (const Option& option : options()) {
    const std::string name = option.name;
    text +=
        "\n  " + name + std::string(width - name.size() + 2, ' ') + option.help;
  }
  return text;
}

}  // namespace fdkeeper
