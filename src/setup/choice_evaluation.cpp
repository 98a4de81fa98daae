#include "setup/choice_evaluation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "platform/utf8_path.hpp"
#include "progress/texts.hpp"

namespace {

// Why a chosen file cannot be judged, in place of a verdict; null when it can.
const char* fault_text(PathFault fault)
{
    switch (fault) {
    case PathFault::Missing: return tr(TextId::verdict_not_found);
    case PathFault::Folder: return tr(TextId::verdict_folder);
    case PathFault::NotAFile: return tr(TextId::verdict_not_a_file);
    case PathFault::Unreadable: return tr(TextId::verdict_cannot_read);
    case PathFault::None: break;
    }
    return nullptr;
}

PathFault fault_of_choice(const std::string& path)
{
    return path.empty() ? PathFault::None : fault_at(path);
}

const char* release_name(uint64_t base_id)
{
    return tr(base_id == japanese_release.base_id ? japanese_release.name : us_release.name);
}

} // namespace

void mark_unevaluated(ChoiceEvaluation& evaluation)
{
    evaluation.evaluated.base = std::string(never_evaluated); // a temporary: gcc 12 warns falsely on assigning the literal
}

bool evaluate_choices(ChoiceEvaluation& evaluation, const FileChoices& choices)
{
    if (choices == evaluation.evaluated && evaluation.evaluated.base != never_evaluated) return false;
    evaluation.evaluated = choices;
    evaluation.base_verdict = identify_package(choices.base, &evaluation.base_facts, TicketRead::Read);
    evaluation.update_verdict = identify_package(choices.update, &evaluation.update_facts, TicketRead::Read);
    evaluation.keys_ok = !choices.keys.empty() && is_prod_keys(choices.keys);
    evaluation.missing_master_key = -1;
    const int32_t generation =
        std::max(evaluation.base_facts.key_generation, evaluation.update_facts.key_generation);
    if (evaluation.keys_ok && generation >= 0) {
        const int32_t needed = master_key_index(generation);
        if (!master_key_names(choices.keys).test(static_cast<std::size_t>(needed)))
            evaluation.missing_master_key = needed;
    }
    evaluation.base_fault = fault_of_choice(choices.base);
    evaluation.update_fault = fault_of_choice(choices.update);
    evaluation.keys_fault = fault_of_choice(choices.keys);
    evaluation.dlc_count = 0;
    evaluation.dlc_folder = choices.dlc_dir;
    if (evaluation.dlc_folder.empty() && !choices.base.empty()) evaluation.dlc_folder = parent_folder(choices.base);
    if (!evaluation.dlc_folder.empty() && evaluation.base_verdict.kind == PackageKind::BaseGame) {
        std::set<uint64_t> dlc_ids; // copies of one DLC count once
        for (const std::string& path : list_packages(evaluation.dlc_folder, true)) {
            const uint64_t id = package_title_id(path);
            const PackageVerdict verdict = classify_title_id(id);
            if (verdict.kind == PackageKind::DlcPackage && verdict.title_id == evaluation.base_verdict.title_id)
                dlc_ids.insert(id);
        }
        evaluation.dlc_count = static_cast<int32_t>(dlc_ids.size());
    }
    return true;
}

std::string verdict_text(const PackageVerdict& verdict, PackageKind expected, uint64_t base_id)
{
    switch (verdict.kind) {
    case PackageKind::NoFile: return {};
    case PackageKind::Unreadable: return tr(TextId::verdict_unreadable_package);
    case PackageKind::BaseGame:
        if (expected == PackageKind::BaseGame) return tr_format(TextId::verdict_game, {release_name(verdict.title_id)});
        return tr(TextId::verdict_base_not_update);
    case PackageKind::UpdatePackage:
        if (expected != PackageKind::UpdatePackage) return tr(TextId::verdict_update_not_base);
        if (base_id != 0 && base_id != verdict.title_id) return tr(TextId::verdict_other_release_update);
        return release_name(verdict.title_id);
    case PackageKind::DlcPackage: return tr(TextId::verdict_dlc);
    case PackageKind::OtherTitle: break;
    }
    return tr(TextId::verdict_other_title); // OtherTitle and anything beyond
}

std::string size_text(uint64_t bytes)
{
    constexpr double kb = 1024.0;
    const double value = static_cast<double>(bytes);
    if (value >= kb * kb * kb) return tr_format(TextId::size_gigabytes, {decimal_text(value / (kb * kb * kb), 1)});
    if (value >= kb * kb) return tr_format(TextId::size_megabytes, {decimal_text(value / (kb * kb), 0)});
    return tr_format(TextId::size_kilobytes, {decimal_text(std::ceil(value / kb), 0)});
}

std::string incomplete_text(const PackageFacts& facts)
{
    return tr_format(TextId::verdict_incomplete, {size_text(facts.file_size), size_text(facts.data_end)});
}

std::string old_keys_text(int32_t master_key)
{
    char name[24];
    std::snprintf(name, sizeof name, "master_key_%02x", static_cast<unsigned>(master_key));
    return tr_format(TextId::note_keys_old, {name});
}

FileRows file_rows(const FileChoices& choices, const ChoiceEvaluation& evaluation)
{
    FileRows rows;
    const PackageVerdict& base = evaluation.base_verdict;
    const PackageVerdict& update = evaluation.update_verdict;
    rows.base = {choices.base, verdict_text(base, PackageKind::BaseGame, 0), base.kind == PackageKind::BaseGame};

    const uint64_t base_id = base.kind == PackageKind::BaseGame ? base.title_id : 0;
    rows.update = {choices.update, verdict_text(update, PackageKind::UpdatePackage, base_id),
                   update.kind == PackageKind::UpdatePackage && (base_id == 0 || base_id == update.title_id)};

    // A package that lacks part of its data says so, whatever it is.
    for (const auto& [row, verdict, facts] :
         {std::tuple{&rows.base, &base, &evaluation.base_facts}, std::tuple{&rows.update, &update, &evaluation.update_facts}}) {
        if (verdict->kind == PackageKind::NoFile || !package_incomplete(*facts)) continue;
        row->text = incomplete_text(*facts);
        row->good = false;
    }

    std::string keys_text;
    if (!choices.keys.empty()) keys_text = tr(evaluation.keys_ok ? TextId::verdict_keys_found : TextId::verdict_keys_wrong);
    rows.keys = {choices.keys, keys_text, evaluation.keys_ok};
    if (evaluation.keys_ok && evaluation.missing_master_key >= 0) {
        rows.keys.text = tr(TextId::verdict_keys_old);
        rows.keys.warning = true;
    }

    // A chosen path that cannot be read says why instead of a verdict on what is not there.
    for (const auto& [row, fault] : {std::pair{&rows.base, evaluation.base_fault},
                                     std::pair{&rows.update, evaluation.update_fault},
                                     std::pair{&rows.keys, evaluation.keys_fault}})
        if (const char* text = fault_text(fault)) row->text = text;

    std::string dlc_text = tr(TextId::verdict_no_dlc);
    if (evaluation.dlc_count > 0)
        dlc_text = tr_format(evaluation.dlc_count == 1 ? TextId::verdict_one_dlc : TextId::verdict_dlcs,
                             {std::to_string(evaluation.dlc_count)});
    rows.dlcs = {evaluation.dlc_folder, dlc_text, evaluation.dlc_count > 0};
    return rows;
}

bool choices_ready(const ChoiceEvaluation& evaluation)
{
    return evaluation.base_verdict.kind == PackageKind::BaseGame &&
           evaluation.update_verdict.kind == PackageKind::UpdatePackage && !package_incomplete(evaluation.base_facts) &&
           !package_incomplete(evaluation.update_facts) &&
           evaluation.base_verdict.title_id == evaluation.update_verdict.title_id && evaluation.keys_ok;
}
