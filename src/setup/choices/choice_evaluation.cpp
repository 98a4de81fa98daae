#include "setup/choices/choice_evaluation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/utf8_path.hpp"
#include "setup/game_files/file_names.hpp"
#include "setup/game_files/split_parts.hpp"
#include "text/texts.hpp"

namespace {

PathFault fault_of_choice(const std::string& path)
{
    if (path.empty() || split_parts_of(path)) return PathFault::None; // a split package is a folder that reads
    return fault_at(path);
}

// A chosen package as it stands: a split package by its parts (a new part shows), a file by its own stamp.
std::optional<FileStamp> package_stamp_of(const std::string& path)
{
    if (std::optional<FileStamp> stamp = stamp_of(path)) return stamp;
    return split_parts_of(path) ? folder_stamp_of(path) : std::nullopt;
}

// The DLC folder's whole packages as they stand (the build takes whole files only), in listing order. Every entry is
// stamped, however many there are: a change anywhere in a large folder shows.
std::vector<DlcEntry> dlc_listing(const std::string& folder)
{
    std::vector<DlcEntry> entries;
    if (folder.empty()) return entries;
    for (std::string& path : list_packages(folder, true)) {
        if (split_parts_of(path)) continue;
        std::optional<FileStamp> stamp = stamp_of(path);
        entries.push_back({std::move(path), std::move(stamp), 0});
    }
    return entries;
}

bool same_listing(const std::vector<DlcEntry>& now, const std::vector<DlcEntry>& before)
{
    return std::equal(now.begin(), now.end(), before.begin(), before.end(),
                      [](const DlcEntry& a, const DlcEntry& b) { return a.path == b.path && a.stamp == b.stamp; });
}

// Gives each entry its title id: kept from before where the entry's stamp is the same, read otherwise.
void read_dlc_ids(std::vector<DlcEntry>& entries, const std::vector<DlcEntry>& before)
{
    std::unordered_map<std::string_view, const DlcEntry*> known;
    for (const DlcEntry& entry : before) known.emplace(entry.path, &entry);
    for (DlcEntry& entry : entries) {
        const auto kept = known.find(entry.path);
        entry.title_id = kept != known.end() && kept->second->stamp == entry.stamp ? kept->second->title_id
                                                                                   : package_title_id(entry.path);
    }
}

// Distinct DLC of the base game's release among the entries (copies of one DLC count once).
int32_t dlc_count_of(const std::vector<DlcEntry>& entries, const PackageVerdict& base)
{
    std::set<uint64_t> dlc_ids;
    for (const DlcEntry& entry : entries) {
        const PackageVerdict verdict = classify_title_id(entry.title_id);
        if (verdict.kind == PackageKind::DlcPackage && verdict.title_id == base.title_id) dlc_ids.insert(entry.title_id);
    }
    return static_cast<int32_t>(dlc_ids.size());
}

const char* release_name(uint64_t base_id)
{
    return tr(base_id == japanese_release.base_id ? japanese_release.name : us_release.name);
}

// How size_text shows a size: its unit's text, the bytes in one unit and the decimals.
struct SizeForm {
    TextId unit;
    double unit_bytes;
    int decimals;
};

SizeForm size_form(uint64_t bytes)
{
    constexpr double kb = 1024.0;
    const double value = static_cast<double>(bytes);
    if (value >= kb * kb * kb) return {TextId::size_gigabytes, kb * kb * kb, 1};
    if (value >= kb * kb) return {TextId::size_megabytes, kb * kb, 0};
    return {TextId::size_kilobytes, kb, 0};
}

} // namespace

// Why a chosen file cannot be judged, in place of a verdict; null when it can.
const char* path_fault_text(PathFault fault)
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

void mark_unevaluated(ChoiceEvaluation& evaluation)
{
    evaluation.evaluated.base = std::string(never_evaluated); // a temporary: gcc 12 warns falsely on assigning the literal
}

namespace {

// Reads one chosen file afresh. Its stamp is taken before: a change while it is read shows on the next look. The DLC
// folder comes with its listing as it stands and reads only the entries that changed since before; without a base
// game it counts none and reads none.
void judge_choice(ChoiceJudgement& judged, const ChoiceSpec& spec, const FileChoices& choices,
                  const PackageVerdict& base, std::optional<std::vector<DlcEntry>> listing)
{
    const std::string& path = choices.*spec.field;
    std::vector<DlcEntry> before = std::move(judged.dlc_entries);
    if (!judged.dlc_ids_read) before.clear(); // their ids were never read
    judged = {};
    switch (spec.judged) {
    case ChoiceJudged::Package:
        judged.stamp = package_stamp_of(path);
        judged.verdict = identify_package(path, &judged.facts, TicketRead::Read);
        judged.fault = fault_of_choice(path);
        break;
    case ChoiceJudged::KeysFile:
        judged.stamp = stamp_of(path);
        judged.named_keys = !path.empty() && is_prod_keys(path);
        if (judged.named_keys) judged.master_keys = master_key_names(path);
        judged.fault = fault_of_choice(path);
        break;
    case ChoiceJudged::DlcFolder:
        judged.folder = path.empty() && !choices.base.empty() ? parent_folder(choices.base) : path;
        judged.dlc_entries = listing ? std::move(*listing) : dlc_listing(judged.folder);
        if (base.kind != PackageKind::BaseGame) break;
        read_dlc_ids(judged.dlc_entries, before);
        judged.dlc_ids_read = true;
        judged.dlc_count = dlc_count_of(judged.dlc_entries, base);
        break;
    }
}

// The master key the packages' tickets ask for that the keys do not name, and the package that asks for it.
void find_missing_master_key(ChoiceEvaluation& evaluation)
{
    int32_t generation = -1; // the newest key generation the packages' tickets ask for
    PickerKind asked_by = PickerKind::NoPicker;
    for (const ChoiceSpec& spec : choice_specs) {
        const ChoiceJudgement& judged = evaluation.*spec.judgement;
        // On a tie the later package (the update) is named: the note was written for it.
        if (spec.judged == ChoiceJudged::Package && judged.facts.key_generation >= 0 &&
            judged.facts.key_generation >= generation) {
            generation = judged.facts.key_generation;
            asked_by = spec.picker;
        }
    }
    evaluation.missing_master_key = -1;
    evaluation.missing_key_package = PickerKind::NoPicker;
    if (!evaluation.keys.named_keys || generation < 0) return;
    const int32_t needed = master_key_index(generation);
    if (evaluation.keys.master_keys.test(static_cast<std::size_t>(needed))) return;
    evaluation.missing_master_key = needed;
    evaluation.missing_key_package = asked_by;
}

} // namespace

bool evaluate_choices(ChoiceEvaluation& evaluation, const FileChoices& choices, DiskLook look,
                      std::atomic<int32_t>* reading)
{
    const bool afresh = evaluation.evaluated.base == never_evaluated;
    bool judged_any = false;
    bool base_judged = false;
    for (std::size_t index = 0; index < std::size(choice_specs); ++index) {
        const ChoiceSpec& spec = choice_specs[index];
        if (reading != nullptr) reading->store(static_cast<int32_t>(index));
        ChoiceJudgement& judged = evaluation.*spec.judgement;
        const std::string& path = choices.*spec.field;
        // The DLC folder is judged again with the base game: it counts the DLC of the base's release, in its folder.
        bool again = afresh || path != evaluation.evaluated.*spec.field ||
                     (spec.judged == ChoiceJudged::DlcFolder && base_judged);
        std::optional<std::vector<DlcEntry>> listing;
        if (!again && look == DiskLook::Look) { // a file that was not there is looked for too
            if (spec.judged == ChoiceJudged::DlcFolder) {
                listing = dlc_listing(judged.folder);
                again = !same_listing(*listing, judged.dlc_entries);
            } else {
                again = (spec.judged == ChoiceJudged::Package ? package_stamp_of(path) : stamp_of(path)) !=
                        judged.stamp;
            }
        }
        if (!again) continue;
        judge_choice(judged, spec, choices, evaluation.base.verdict, std::move(listing));
        judged_any = true;
        base_judged = base_judged || spec.picker == PickerKind::BaseGamePicker;
    }
    if (reading != nullptr) reading->store(-1);
    if (!judged_any) return false;
    evaluation.evaluated = choices;
    find_missing_master_key(evaluation);
    return true;
}

bool choice_judged(const FileChoices& choices, const ChoiceEvaluation& evaluation, const ChoiceSpec& spec)
{
    const FileChoices& judged = evaluation.evaluated;
    if (judged.*spec.field != choices.*spec.field) return false;
    // The DLC folder's count is of the base game's release, in the base's folder when none is chosen.
    return spec.judged != ChoiceJudged::DlcFolder || judged.base == choices.base;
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
    const SizeForm form = size_form(bytes);
    double units = static_cast<double>(bytes) / form.unit_bytes;
    if (form.unit == TextId::size_kilobytes) units = std::ceil(units); // a byte is a KB, as file managers count
    return tr_format(form.unit, {decimal_text(units, form.decimals)});
}

SizePair size_texts(uint64_t first, uint64_t second)
{
    SizePair texts{size_text(first), size_text(second)};
    if (first == second || texts.first != texts.second) return texts;
    // The same text in the same unit for two sizes that differ: more digits, without the KB's rounding up.
    const SizeForm form = size_form(first);
    const DecimalPair numbers = distinct_decimal_texts(static_cast<double>(first) / form.unit_bytes,
                                                       static_cast<double>(second) / form.unit_bytes,
                                                       form.decimals + 1);
    return {tr_format(form.unit, {numbers.first}), tr_format(form.unit, {numbers.second})};
}

std::string other_form_text(const PackageVerdict& verdict, const PackageFacts& facts)
{
    std::string holds;
    const char* release = verdict.title_id != 0 ? release_name(verdict.title_id) : "";
    switch (verdict.kind) {
    case PackageKind::BaseGame: holds = tr_format(TextId::holds_base, {release}); break;
    case PackageKind::UpdatePackage: holds = tr_format(TextId::holds_update, {release}); break;
    case PackageKind::DlcPackage: holds = tr_format(TextId::holds_dlc, {release}); break;
    case PackageKind::OtherTitle: holds = tr(TextId::holds_other_game); break;
    case PackageKind::NoFile:
    case PackageKind::Unreadable: break;
    }
    if (facts.form == PackageForm::CartridgeImage) {
        if (holds.empty()) return tr(TextId::verdict_cartridge_image);
        return tr_format(TextId::verdict_cartridge_image_of, {holds});
    }
    const char* kind = facts.form == PackageForm::CompressedCartridge ? "XCZ" : "NSZ";
    if (holds.empty()) return tr_format(TextId::verdict_compressed, {kind});
    return tr_format(TextId::verdict_compressed_of, {kind, holds});
}

std::string split_text(const std::string& verdict, const PackageFacts& facts)
{
    if (facts.missing_part >= 0)
        return tr_format(TextId::verdict_split_part_missing, {split_part_name(facts.missing_part)});
    if (package_incomplete(facts)) return incomplete_text(facts);
    return tr_count(TextId::verdict_split, facts.parts, {verdict, size_text(facts.file_size)});
}

std::string incomplete_text(const PackageFacts& facts)
{
    const SizePair sizes = size_texts(facts.file_size, facts.data_end);
    return tr_format(TextId::verdict_incomplete, {sizes.first, sizes.second});
}

std::string old_keys_text(const ChoiceEvaluation& evaluation)
{
    char name[24];
    std::snprintf(name, sizeof name, "master_key_%02x", static_cast<unsigned>(evaluation.missing_master_key));
    const bool base = evaluation.missing_key_package == PickerKind::BaseGamePicker;
    return tr_format(base ? TextId::note_keys_old_base : TextId::note_keys_old, {name});
}

FileRows file_rows(const FileChoices& choices, const ChoiceEvaluation& evaluation)
{
    FileRows rows;
    const PackageVerdict& base = evaluation.base.verdict;
    const uint64_t base_id = base.kind == PackageKind::BaseGame ? base.title_id : 0;
    for (const ChoiceSpec& spec : choice_specs) {
        const ChoiceJudgement& judged = evaluation.*spec.judgement;
        FileRowStatus& row = rows.*spec.row;
        row.path = choices.*spec.field;
        if (!choice_judged(choices, evaluation, spec)) { // its look has not answered yet: nothing to say of it
            if (spec.judged == ChoiceJudged::DlcFolder && row.path.empty() && !choices.base.empty())
                row.path = parent_folder(choices.base);
            row.pending = true;
            continue;
        }
        switch (spec.judged) {
        case ChoiceJudged::Package: {
            const uint64_t release = spec.expected == PackageKind::BaseGame ? 0 : base_id; // the release to match
            row.text = verdict_text(judged.verdict, spec.expected, release);
            row.good = judged.verdict.kind == spec.expected && (release == 0 || release == judged.verdict.title_id);
            if (judged.facts.form == PackageForm::SplitPackage) {
                // What it is once joined, and how far it is from that; the build takes only the joined file.
                // A missing part is said whatever part 00 reads as: without it there is no telling.
                if (row.good || judged.facts.missing_part >= 0) row.text = split_text(row.text, judged.facts);
                row.warning = row.good && split_joinable(judged.facts);
                row.good = false;
            } else if (other_form(judged.facts)) {
                row.text = other_form_text(judged.verdict, judged.facts);
                row.good = false;
            } else if (judged.verdict.kind != PackageKind::NoFile && package_incomplete(judged.facts)) {
                // A package that lacks part of its data says so, whatever it is.
                row.text = incomplete_text(judged.facts);
                row.good = false;
            }
            break;
        }
        case ChoiceJudged::KeysFile:
            if (!row.path.empty())
                row.text = tr(judged.named_keys ? TextId::verdict_keys_found : TextId::verdict_keys_wrong);
            row.good = judged.named_keys;
            if (row.good && evaluation.missing_master_key >= 0) {
                row.text = tr(TextId::verdict_keys_old);
                row.warning = true;
            }
            break;
        case ChoiceJudged::DlcFolder:
            row.path = judged.folder;
            row.text = tr(TextId::verdict_no_dlc);
            if (judged.dlc_count > 0)
                row.text = tr_count(TextId::verdict_dlcs, judged.dlc_count);
            row.good = judged.dlc_count > 0;
            break;
        }
        // A chosen path that cannot be read says why instead of a verdict on what is not there.
        if (const char* text = path_fault_text(judged.fault)) row.text = text;
    }
    return rows;
}

bool rows_ready(const FileRows& rows)
{
    for (const ChoiceSpec& spec : choice_specs)
        if (!spec.optional && !(rows.*spec.row).good) return false;
    return true;
}

bool choices_ready(const ChoiceEvaluation& evaluation)
{
    return rows_ready(file_rows(evaluation.evaluated, evaluation));
}
