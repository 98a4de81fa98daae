#include "setup/choices/choice_table.hpp"

const ChoiceSpec* choice_of(PickerKind kind)
{
    for (const ChoiceSpec& spec : choice_specs)
        if (spec.picker == kind) return &spec;
    return nullptr;
}
