/*
 * Describes every parameter key in one table, kDefs. Each entry holds the key's file name, id,
 * kind, home (record, document or process), default, bounds, range rule and an accessor that finds
 * its storage. Reading goes from ParseLine to SetByKey, which finds the entry by id through
 * kPositionOfId, resolves the storage, brings the read value into range by the rule and stores it.
 * WriteLine formats a line from the same storage by table position. The constructors fill defaults
 * per home, the key tables given to readers are generated from kDefs, and the snapshot functions
 * save and restore the held values around a file read.
 */
#include "document/ParamRecord.h"

#include "figure/Filter.h"
#include "image/RGBquad.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// Where a key's value lives, resolved for a record, a document and the process.
struct ValueRef {
    // The Ref overloads set exactly one pointer. A value with all three null, as Resolve returns
    // for keys without plain storage, makes SetByKey and WriteLine return 0.
    std::string* s = nullptr;
    int* i = nullptr;
    double* d = nullptr;
};
ValueRef Ref(std::string& v)
{
    return {&v, nullptr, nullptr};
}
ValueRef Ref(int& v)
{
    return {nullptr, &v, nullptr};
}
ValueRef Ref(double& v)
{
    return {nullptr, nullptr, &v};
}

using RefFn = ValueRef (*)(CParamRecord*, CDocParams*, CProcessParams*);

// How a read value is brought into range.
enum class Rule : unsigned char {
    Free,          // stored as read
    Clamp,         // into [lower, upper]; a NaN double takes the lower bound
    ElseZero,      // a value outside [lower, upper] becomes 0
    AtLeast,       // a value below the lower bound takes it; one past its type the type's largest
    Digitizer,     // 1 stays (and marks the file for conversion), anything else is 0
    Width,         // 0..5 stay; -1..-5 store 1..5 and mark the file; anything else is 0
    // Its entry has no accessor, so SetByKey and WriteLine handle it before Resolve, through
    // theFilter's SetWeight and Weight, and ApplyDefaults never touches it.
    FilterWeight,  // clamped by theFilter's bounds, then every tap takes it
};

struct ParamDef {
    ParamInfo info;
    Rule rule;
    RefFn ref;
    // Null-terminated list of display texts for Choice keys, null for every other key; ChoiceTexts
    // hands it out by id.
    const char* const* choices;
    // The value belongs to an object of another part (theRGBquad, theFilter), which sets its
    // own default.
    bool external;
};

// Counts texts up to the terminating nullptr. Being constexpr, it sets the upper bound of every RC
// entry when the table is built, so each list must end with nullptr.
constexpr int CountTexts(const char* const* texts)
{
    int n = 0;
    while (texts[n])
        ++n;
    return n;
}

constexpr const char* kTerminateTexts[] = {"Tip ", "End ", nullptr};
constexpr const char* kTrimmingTexts[] = {"3d 形式 第一列 x-軸",
                                          "3d 形式 マトリックス",
                                          "最短に合わせる",
                                          "指定値(to)で切りつめ",
                                          "そのまま",
                                          nullptr};
constexpr const char* kReferenceOptionTexts[] = {
    "個別に設定",     "ﾘｽﾄ先頭行",      "選択範囲先頭行", "絶対(上から下)",
    "絶対(下から上)", "絶対(左から右)", "絶対(右から左)", nullptr};
constexpr const char* kReferenceOriginTexts[] = {
    "個別鞭毛基部", "個別基準１", "個別基準２", "ﾘｽﾄ鞭毛基部", "ﾘｽﾄ基準１", "ﾘｽﾄ基準２",
    "選択鞭毛基部", "選択基準１", "選択基準２", "絶対座標",    nullptr};
constexpr const char* kAngleUnitTexts[] = {"rad", "度", nullptr};
constexpr const char* kOutputStackTexts[] = {"齣を縦に積み上げ", "全てを縦に積み上げ",
                                             "齣を横に展開", nullptr};
constexpr const char* kImageTypeTexts[] = {"NX9000  ", "NX6000  ", "D98_frm ", "D98_frm2", nullptr};
constexpr const char* kImagePositionTexts[] = {"Original ",     "Enhanced ", "Superimpd",
                                               "Orig_reserved", "Trace",     nullptr};
constexpr const char* kModeOnLoadingTexts[] = {"OFF", "Frame_adj", "Field_1", "Field_2", nullptr};
constexpr const char* kNexusFilterTexts[] = {"OFF", "ON_3x3", "ON_5x5", nullptr};
constexpr const char* kNexusDeviceTexts[] = {"Mouse", "Digitizer", nullptr};
constexpr const char* kMegaplusTexts[] = {"OFF", "ON ", nullptr};
constexpr const char* kEnhanceTexts[] = {"Uniform", "Natural", nullptr};
// No table entry refers to this list; only WidthResamplingTexts returns it, and tone_720_to_640 is
// kept as a plain integer under the Width rule.
constexpr const char* kWidthResamplingTexts[] = {"画像巾刻み直しなし",
                                                 "720 ⇒ 640 (DV対応)",
                                                 "512 ⇒ 640 (DIG98対応)",
                                                 "1440 ⇒ 1920 (HDV対応)",
                                                 "720 ⇒ 512",
                                                 "352 ⇒ 320 (MPG対応)",
                                                 nullptr};

// Upper bound for keys with no practical limit. Under Clamp, an infinite read value comes down to
// it and so stays finite.
constexpr double kBig = DBL_MAX;
// The angle of the calculation panes may come up to just below 180 degrees.
constexpr double kAnglePairUpper = 180.0 - 4 * 0x1p-45;

using K = ParamKind;
using H = ParamHome;

// Each macro makes a captureless lambda that converts to RefFn and picks the member of the object
// of its home. LIVE ignores all three arguments and reaches a global object directly, which is why
// its entries are marked external and get no default from ApplyDefaults.
#define REC(m) [](CParamRecord* r, CDocParams*, CProcessParams*) { return Ref(r->m); }
#define DOC(m) [](CParamRecord*, CDocParams* d, CProcessParams*) { return Ref(d->m); }
#define PROC(m) [](CParamRecord*, CDocParams*, CProcessParams* p) { return Ref(p->m); }
#define LIVE(expr) [](CParamRecord*, CDocParams*, CProcessParams*) { return Ref(expr); }

// Text key held by the record.
#define TEXT(key, id, def)                                                                 \
    {                                                                                      \
        {#key, id, K::Text, H::Record, 0, def, 0, 0}, Rule::Free, REC(key), nullptr, false \
    }
// Numbers held by the record, the document or the process.
#define RD(key, id, def, lo, hi, rule)                                                         \
    {                                                                                          \
        {#key, id, K::Double, H::Record, def, nullptr, lo, hi}, Rule::rule, REC(key), nullptr, \
            false                                                                              \
    }
// The key text comes from #key, so a file key equals the member's name. Keys whose file name
// differs from the member, such as 0_radian_or_1_degree, are written out in full in the table.
#define RI(key, id, def, lo, hi, rule)                                                          \
    {                                                                                           \
        {#key, id, K::Integer, H::Record, def, nullptr, lo, hi}, Rule::rule, REC(key), nullptr, \
            false                                                                               \
    }
// Choice keys store an index clamped between 0 and the count of their texts.
#define RC(key, id, texts)                                                                         \
    {                                                                                              \
        {#key, id, K::Choice, H::Record, 0, nullptr, 0, CountTexts(texts)}, Rule::Clamp, REC(key), \
            texts, false                                                                           \
    }
#define DD(key, id, def, lo, hi)                                                                  \
    {                                                                                             \
        {#key, id, K::Double, H::Document, def, nullptr, lo, hi}, Rule::Clamp, DOC(key), nullptr, \
            false                                                                                 \
    }
#define DI(key, id, def, lo, hi)                                                                   \
    {                                                                                              \
        {#key, id, K::Integer, H::Document, def, nullptr, lo, hi}, Rule::Clamp, DOC(key), nullptr, \
            false                                                                                  \
    }
// Switch entries keep Rule::Free, yet ClampInt reduces any read integer to 0 or 1 for them before
// the rule is consulted.
#define DS(key, id, def)                                                                       \
    {                                                                                          \
        {#key, id, K::Switch, H::Document, def, nullptr, 0, 1}, Rule::Free, DOC(key), nullptr, \
            false                                                                              \
    }
#define PD(key, id, def, lo, hi, rule)                                                           \
    {                                                                                            \
        {#key, id, K::Double, H::Process, def, nullptr, lo, hi}, Rule::rule, PROC(key), nullptr, \
            false                                                                                \
    }
#define PI(key, id, def, lo, hi, rule)                                                            \
    {                                                                                             \
        {#key, id, K::Integer, H::Process, def, nullptr, lo, hi}, Rule::rule, PROC(key), nullptr, \
            false                                                                                 \
    }
#define PS(key, id, def)                                                                       \
    {                                                                                          \
        {#key, id, K::Switch, H::Process, def, nullptr, 0, 1}, Rule::Free, PROC(key), nullptr, \
            false                                                                              \
    }
// Reserved entries have no home and no accessor: SetByKey and WriteLine return 0 for them and
// ApplyDefaults skips them, but they still occupy an id and a table position.
#define RESERVED(key, id)                                                                      \
    {                                                                                          \
        {key, id, K::Reserved, H::None, 0, nullptr, 0, 0}, Rule::Free, nullptr, nullptr, false \
    }

// clang-format off
const ParamDef kDefs[kParamKeyCount] = {
    TEXT(Data_file_name, 0, "TEST1.PNT"),
    TEXT(Data_file_path, 1, ".\\"),
    TEXT(Data_file_ext, 2, "pnt"),
    TEXT(Output_file_name, 3, "TEST1.DAT"),
    TEXT(Output_file_path, 4, "d:\\"),
    TEXT(Output_file_ext, 5, "dat"),
    TEXT(Processed_file_name, 6, "PR_0001.bmp"),
    TEXT(Processed_file_path, 7, ".\\"),
    TEXT(Processed_file_ext, 8, "bmp"),
    TEXT(NEXUS_drive_1, 9, "F:"),
    TEXT(NEXUS_drive_2, 10, "G:"),
    TEXT(NEXUS_drive_3, 11, "H:"),
    TEXT(Image_file_name, 12, "--------.g"),
    TEXT(Image_file_path, 13, ".\\"),
    TEXT(Image_file_ext, 14, "*"),
    RD(scale, 15, 1.0, DBL_MIN, kBig, Free),
    RD(ds, 36, 1.0, 0.001, 1000, Clamp),
    RD(dstime, 37, 2.5, 0.001, 1000, Clamp),
    RD(dstrace, 38, 0.5, 0.001, 1000, Clamp),
    RD(s_from_base, 39, 5.0, 0, 1000, Clamp),
    RD(s_from_base_base, 40, 0.0, 0, 1000, Clamp),
    RD(s_from_base_end_trace, 41, 20.0, 0, 1000, Clamp),
    RD(s_from_base_end, 42, 20.0, 0, 1000, Clamp),
    RD(s_from_base_base_ts, 43, 0.0, 0, 1000, Clamp),
    RD(s_from_base_end_ts, 44, 20.0, 0, 1000, Clamp),
    RESERVED("#reference_in_rad", 45),
    RI(nspan, 46, 7, 1, 100, Clamp),
    RI(nspanM, 47, 20, 2, 10000, Clamp),
    RC(terminate, 48, kTerminateTexts),
    RC(trimming, 49, kTrimmingTexts),
    RC(reference_option, 50, kReferenceOptionTexts),
    RC(reference_origin, 51, kReferenceOriginTexts),
    DS(reference_direction, 52, 0),
    {{"0_radian_or_1_degree", 53, K::Choice, H::Record, 0, nullptr, 0, CountTexts(kAngleUnitTexts)}, Rule::Clamp, REC(radian_or_degree), kAngleUnitTexts, false},
    RI(trace_equidivision, 54, 1, 0, 0, Free),
    RI(angel_minusdelta, 55, 1, 0, 0, Free),
    RI(ref_mirror, 56, 0, 0, 0, Free),
    RI(trace_cilium, 57, 0, 0, 0, Free),
    RD(angle_pair, 58, 30.0, 1e-15, kAnglePairUpper, Free),
    RI(span_in_tracking, 59, 10, 3, 50, Clamp),
    RI(failure_in_tracking, 60, 7, 2, 50, Clamp),
    RD(advance_in_tracking, 61, 1.0, 0, 100, Clamp),
    RI(scan_length, 62, 20, 2, 512, Clamp),
    RI(scan_width, 63, 2, 0, 512, Clamp),
    RD(flagellar_radius_u_limit, 64, 3.0, 0.5, 1000, Clamp),
    RD(scan_drift_limit, 65, 2.0, 0.5, 1000, Clamp),
    RD(scan_fig_x_limit, 66, 20.0, 1, 10000, Clamp),
    RD(scan_fig_y_limit, 67, 40.0, 1, 10000, Clamp),
    RD(dark_level_input, 68, 128.0, 0, 255, Clamp),
    RD(light_level_input, 69, 128.0, 0, 255, Clamp),
    RD(dark_level_output, 70, 100.0, 0, 255, Clamp),
    RD(light_level_output, 71, 130.0, 0, 255, Clamp),
    RD(prof_coefficient_for_pixels, 72, 5.0, 1, 255, Clamp),
    RD(guide_coefficient_for_pixels, 73, 64.0, 1, 255, Clamp),
    RD(scan_sigma_average_for_guide, 74, 1.0, 0.001, 512, Clamp),
    RD(factor_for_scan_sigma_average, 75, 1.0, 0.001, 512, Clamp),
    RC(nexus_filter, 76, kNexusFilterTexts),
    RC(is_enhance_uiform_or_natural, 77, kEnhanceTexts),
    RC(Nexus_device, 90, kNexusDeviceTexts),
    RC(Megaplus_autosave, 91, kMegaplusTexts),
    {{"image_type_(size)", 92, K::Choice, H::Record, 0, nullptr, 0, CountTexts(kImageTypeTexts)}, Rule::Clamp, REC(image_type_size), kImageTypeTexts, false},
    RC(image_position, 93, kImagePositionTexts),
    RC(mode_on_loading, 94, kModeOnLoadingTexts),
    {{"n_set_increment", 95, K::Integer, H::Record, 1, nullptr, 0, 0}, Rule::Free, REC(m_nNumberStep), nullptr, false},
    RESERVED("#n_set_renum_base", 96),
    RESERVED("#n_set_input_base", 97),
    RI(tone_base_i, 98, 128, 0, 255, Clamp),
    RI(tone_base_o, 99, 128, 0, 255, Clamp),
    RD(tone_gamma, 100, 0.7, 0.000001, 10, Clamp),
    RD(tone_amp, 101, 1.0, 0.000001, 100, Clamp),
    RI(tone_noise_h, 102, 0, 0, 255, Clamp),
    RI(tone_noise_l, 103, 0, 0, 255, Clamp),
    PI(tone_adjust, 16, 64, 0, 255, Clamp),
    RD(framing_rate, 17, 500.0, 1e-15, kBig, Clamp),
    DS(movie_xya, 18, 1),
    DI(movie_penalty, 19, 10, 0, 10000),
    DD(movie_chisq, 20, 500.0, 16, kBig),
    DD(movie_er, 21, 1.0, 0.000001, 1000000),
    DS(movie_grid, 22, 0),
    DI(movie_grid_index, 23, 0, 0, 9),
    DS(movie_ellipse, 24, 1),
    DS(movie_message, 25, 0),
    {{"movie_filter_onoff", 26, K::Switch, H::Process, 0, nullptr, 0, 1}, Rule::Free, LIVE(theFilter.m_enabled), nullptr, true},
    {{"movie_filter_weight", 27, K::Double, H::Process, 1.0, nullptr, 0, 1}, Rule::FilterWeight, nullptr, nullptr, true},
    PI(movie_x_axis, 28, 0, 0, 6, ElseZero),
    RI(movie_calc_item, 29, 3, 0, 10, Clamp),
    PI(movie_threshold_lsq, 30, 1, 0, 3, ElseZero),
    PI(movie_order_lsq, 31, 0, 0, 6, ElseZero),
    {{"tone_rgb_to_mono", 32, K::Switch, H::Process, 0, nullptr, 0, 1}, Rule::Free, LIVE(theRGBquad.m_rgbToMonoOnLoad), nullptr, true},
    {{"tone_720_to_640", 33, K::Integer, H::Process, 0, nullptr, 0, 5}, Rule::Width, LIVE(theRGBquad.m_widthResampling), nullptr, true},
    DS(tone_tip, 34, 0),
    DS(chain_truncate, 35, 1),
    DS(register_track_restart, 78, 0),
    DS(window_guide_enable, 79, 1),
    DD(window_guide_sigma1, 80, 3.0, 0.1, 1000000),
    DD(window_guide_sigma2, 81, 3.0, 0.1, 1000000),
    DI(window_guide_index1, 82, 0, 0, 5),
    DI(window_guide_index2, 83, 1, 0, 5),
    DS(window_guide_coupling, 84, 1),
    PS(scan_shading, 85, 0),
    PS(auto_framing, 86, 0),
    PD(scan_l_course, 87, 1.0, 1, 10, Clamp),
    DS(advance_force_guide, 88, 0),
    DS(advance_course_coupling, 89, 1),
    {{"type_of_digitizer", 104, K::Integer, H::Document, 0, nullptr, 0, 1}, Rule::Digitizer, DOC(type_of_digitizer), nullptr, false},
    RI(frame_div_index, 105, 0, 0, 2, Clamp),
    PI(frame_div_for_velocity, 106, 3, 1, 1000000, Clamp),
    PD(box_trace_height, 107, 10.0, 1, 1000, Clamp),
    PD(box_trace_width, 108, 10.0, 1, 1000, Clamp),
    PS(box_trace_fixed, 109, 0),
    PI(smothing_c_and_a, 110, 0, 0, 11, Clamp),
    PI(smothing_t, 111, 0, 0, 11, Clamp),
    PI(smothing_m, 112, 0, 0, 11, Clamp),
    PI(smothing_p, 113, 0, 0, 11, Clamp),
    PI(zorvel_view_top_index, 114, 0, 0, 0, AtLeast),
    PS(add_frame_number, 115, 0),
    PS(average_along_flagellum, 116, 1),
    RC(output_stack, 117, kOutputStackTexts),
    PS(box_trace_limit_enable, 118, 0),
    PI(box_trace_limit_value, 119, 20, 2, 0, AtLeast),
    PD(box_stamp_height, 120, 30.0, 1, 10000, Clamp),
    PD(box_stamp_width, 121, 30.0, 1, 10000, Clamp),
    PD(box_stamp_angle, 122, 0.0, 0, 0, Free),
    PD(ellipse_stamp_height, 123, 30.0, 1, 10000, Clamp),
    PD(ellipse_stamp_width, 124, 30.0, 1, 10000, Clamp),
    PD(ellipse_stamp_angle, 125, 0.0, 0, 0, Free),
    PD(box_stamp_height_ref, 126, 30.0, 1, 10000, Clamp),
    PD(box_stamp_width_ref, 127, 30.0, 1, 10000, Clamp),
    PD(box_stamp_angle_ref, 128, 0.0, 0, 0, Free),
    PD(ellipse_stamp_height_ref, 129, 30.0, 1, 10000, Clamp),
    PD(ellipse_stamp_width_ref, 130, 30.0, 1, 10000, Clamp),
    PD(ellipse_stamp_angle_ref, 131, 0.0, 0, 0, Free),
};
// clang-format on

#undef REC
#undef DOC
#undef PROC
#undef LIVE
#undef TEXT
#undef RD
#undef RI
#undef RC
#undef DD
#undef DI
#undef DS
#undef PD
#undef PI
#undef PS
#undef RESERVED

// Table position of every id.
const std::array<int, kParamKeyCount> kPositionOfId = [] {
    // Ids do not follow table order (ds, id 36, sits right after scale, id 15), so lookups by id
    // go through this map. An id that no entry uses stays -1, and every id in kDefs must lie in
    // [0, kParamKeyCount).
    std::array<int, kParamKeyCount> pos{};
    pos.fill(-1);
    for (int i = 0; i < kParamKeyCount; ++i)
        pos[static_cast<std::size_t>(kDefs[i].info.id)] = i;
    return pos;
}();

const ParamDef* FindDef(int id)
{
    // Rejects negative ids and also the key tables' terminator id, kParamKeyCount.
    if (id < 0 || id >= kParamKeyCount)
        return nullptr;
    // A -1 from kPositionOfId marks an id that no entry uses.
    int pos = kPositionOfId[static_cast<std::size_t>(id)];
    return pos < 0 ? nullptr : &kDefs[pos];
}

// Resolves a key's storage; null pointers for keys without plain storage.
ValueRef Resolve(const ParamDef& def, CParamRecord* record, CDocParams* doc)
{
    if (!def.ref)
        return {};
    // A record or document key asked for without its object resolves to nothing; process keys
    // always resolve into the global theProcessParams.
    if (def.info.home == ParamHome::Record && !record)
        return {};
    if (def.info.home == ParamHome::Document && !doc)
        return {};
    return def.ref(record, doc, &theProcessParams);
}

// Sets the defaults of the keys of one home into the given objects.
void ApplyDefaults(ParamHome home, CParamRecord* record, CDocParams* doc, CProcessParams* process)
{
    for (const ParamDef& def : kDefs) {
        // Only keys of the given home that have an accessor of their own are set; external keys,
        // reserved keys and the filter weight are left to their own objects.
        if (def.info.home != home || def.external || !def.ref)
            continue;
        ValueRef v = def.ref(record, doc, process);
        // Text keys take defaultText and numbers take defaultValue, truncated to int for integer,
        // switch and choice keys.
        if (v.s)
            *v.s = def.info.defaultText;
        else if (v.i)
            *v.i = static_cast<int>(def.info.defaultValue);
        else if (v.d)
            *v.d = def.info.defaultValue;
    }
}

// The number at the start of a value text as "%lg" reads it: an overflow as an infinity, "inf"
// and "nan" as themselves; nothing when the text holds no number.
std::optional<double> ReadDouble(std::string_view value)
{
    std::size_t used = 0;
    const double v = platform::ToDouble(value, &used);
    // When no digits are read there is no value, so SetByKey leaves the key unchanged and returns
    // 0.
    if (!used)
        return std::nullopt;
    return v;
}

// The number at the start of a value text as "%d" reads it. One beyond int's ends stands as one
// past the end on its side: every bound of the table lies within int, so a rule gives it what it
// gives the number itself.
std::optional<long long> ReadInt(std::string_view value)
{
    int v = 0;
    std::size_t used = 0;
    switch (platform::ScanIntClamped(value, v, used)) {
        case platform::NumberScan::Number:
            return v;
        case platform::NumberScan::OutOfRange:
            // Example: 99999999999 comes back as INT_MAX + 1. Clamp pulls it to the key's upper
            // bound and ElseZero makes it 0, while a Free key leaves it beyond int and SetByKey
            // refuses it.
            return v < 0 ? INT_MIN - 1LL : INT_MAX + 1LL;
        default:
            return std::nullopt;
    }
}

double ClampDouble(const ParamDef& def, double v)
{
    // Applies to double keys only; Free, Digitizer and Width return the value as read.
    switch (def.rule) {
        case Rule::Clamp:
            if (!(v >= def.info.lower))  // NaN takes the lower bound too
                return def.info.lower;
            return v > def.info.upper ? def.info.upper : v;
        case Rule::ElseZero:
            return v >= def.info.lower && v <= def.info.upper ? v : 0.0;
        case Rule::AtLeast:
            // +inf becomes DBL_MAX so the value stays finite; NaN and anything below the lower
            // bound take the lower bound.
            return !(v >= def.info.lower) ? def.info.lower : std::min(v, DBL_MAX);
        default:
            return v;
    }
}

long long ClampInt(const ParamDef& def, long long v)
{
    const long long lo = static_cast<long long>(def.info.lower);
    const long long hi = static_cast<long long>(def.info.upper);
    // Switches are tested before the rule, so 5 and -3 both store 1.
    if (def.info.kind == ParamKind::Switch)
        return v != 0 ? 1 : 0;
    switch (def.rule) {
        case Rule::Clamp:
            // The bounds are the table's doubles truncated; for example, scan_length reads 1000 as
            // 512 and 1 as 2.
            if (v < lo)
                v = lo;
            if (v > hi)
                v = hi;
            return v;
        case Rule::ElseZero:
            // Example: movie_x_axis read as 7 stores 0, not 6.
            return v >= lo && v <= hi ? v : 0;
        case Rule::AtLeast:
            // The upper bound is unused here: box_trace_limit_value reads 1 as 2, and INT_MAX + 1
            // from ReadInt comes back to INT_MAX.
            return v < lo ? lo : std::min<long long>(v, INT_MAX);
        default:
            return v;
    }
}

bool CopyIfDifferent(double& dst, double src)
{
    // Two comparisons instead of != mean a NaN source is never copied or counted as a change; 0.0
    // and -0.0 also count as equal.
    if (src < dst || src > dst) {
        dst = src;
        return true;
    }
    return false;
}

bool CopyIfDifferent(int& dst, int src)
{
    if (src != dst) {
        dst = src;
        return true;
    }
    return false;
}

}  // namespace

// Resolve points every process key into this object; its constructor fills the process defaults.
CProcessParams theProcessParams;

// ---------------------------------------------------------------------------------------------
// Key tables

namespace {
template <std::size_t N>
std::array<ParamKey, N> MakeKeyTable(int first)
{
    // Copies N - 1 consecutive entries starting at table position `first`, then adds a terminator
    // with a null name and id kParamKeyCount, where ParseLine's search stops and which FindDef
    // rejects.
    std::array<ParamKey, N> table{};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const ParamInfo& info = kDefs[static_cast<std::size_t>(first) + i].info;
        table[i] = {info.name, info.id};
    }
    table[N - 1] = {nullptr, kParamKeyCount};
    return table;
}
const auto kMasterTable = MakeKeyTable<kParamKeyCount + 1>(0);
// Starts at position 15, past the fifteen text entries (file names, paths, extensions, drives), so
// .cfg files carry none of them; the size reaches the end of kDefs plus the terminator.
const auto kCfgTable = MakeKeyTable<kParamKeyCount - 15 + 1>(15);
}  // namespace

const ParamKey* const ParamKeyTable = kMasterTable.data();
// Point files use the full master table, text keys included.
const ParamKey* const PointFileKeyTable = kMasterTable.data();
const ParamKey* const CfgFileKeyTable = kCfgTable.data();

// ---------------------------------------------------------------------------------------------
// Defaults

CDocParams::CDocParams()
{
    // Each constructor applies the defaults of its own home only.
    ApplyDefaults(ParamHome::Document, nullptr, this, nullptr);
}

CProcessParams::CProcessParams()
{
    ApplyDefaults(ParamHome::Process, nullptr, nullptr, this);
}

CParamRecord::CParamRecord()
{
    m_nKeyCount = 0;
    // Counting the master table up to its terminator gives kParamKeyCount, since every entry,
    // reserved ones included, has a name.
    while (ParamKeyTable[m_nKeyCount].name)
        ++m_nKeyCount;
    ApplyDefaults(ParamHome::Record, this, nullptr, nullptr);
    // Members outside the key table get no default from ApplyDefaults and are zeroed here.
    angle_correction = 0.0;
    bending_time_course = 0;
    bending_result_kind = 0;
    calc_spare1 = 0;
    calc_spare2 = 0;
    m_nRenumberBase = 0;
    m_nNextNumber = 0;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing lines

int CParamRecord::ParseLine(std::string_view line, CDocParams& doc, const ParamKey* table,
                            bool* found)
{
    if (found)
        *found = false;
    // The key runs up to the first space or '='. A line that starts with either, or holds neither,
    // is not a key line.
    std::size_t delim = line.find_first_of(" =");
    if (delim == std::string_view::npos || delim == 0 || !table)
        return 0;
    std::string_view key = line.substr(0, delim);
    const ParamKey* entry = table;
    // Linear, exact and case-sensitive match against the given table's names.
    while (entry->name && key != entry->name)
        ++entry;
    if (!entry->name)
        return 0;
    // Skips the whole run of spaces and '=': in "ds = 2.5" the value text is "2.5", while "ds ="
    // has no value, returns 0 and leaves *found false.
    std::size_t start = line.find_first_not_of(" =", delim);
    if (start == std::string_view::npos)
        return 0;
    if (found)
        *found = true;
    // Returns SetByKey's result: 1 when stored, 0 when nothing was read or there is no storage, -1
    // when refused as beyond every variable's range.
    return SetByKey(line.substr(start), entry->id, doc);
}

int CParamRecord::SetByKey(std::string_view value, int id, CDocParams& doc)
{
    const ParamDef* def = FindDef(id);
    if (!def || def->info.kind == ParamKind::Reserved)
        return 0;

    // Checked before Resolve because this entry has no accessor; NaN and values below
    // theFilter.m_weightMin take the minimum.
    if (def->rule == Rule::FilterWeight) {
        std::optional<double> read = ReadDouble(value);
        if (!read)
            return 0;
        double v = *read;
        if (!(v >= theFilter.m_weightMin))
            v = theFilter.m_weightMin;
        if (v > theFilter.m_weightMax)
            v = theFilter.m_weightMax;
        theFilter.SetWeight(v);
        return 1;
    }

    ValueRef ref = Resolve(*def, this, &doc);
    if (ref.s) {
        // Text keys take the whole value text as given, with no range rule.
        ref.s->assign(value);
        return 1;
    }
    // A number the key's type cannot hold is taken when the key's rule brings it into range,
    // and refused (-1) when the rule leaves it where no variable holds it.
    if (ref.d) {
        std::optional<double> read = ReadDouble(value);
        if (!read)
            return 0;
        // Examples: framing_rate read as inf is clamped to kBig and stored, while angle_pair, a
        // Free key, read as inf or nan is refused with -1.
        const double v = ClampDouble(*def, *read);
        if (!std::isfinite(v))
            return -1;
        *ref.d = v;
        return 1;
    }
    if (ref.i) {
        std::optional<long long> read = ReadInt(value);
        if (!read)
            return 0;
        long long v = *read;
        switch (def->rule) {
            case Rule::Digitizer:
                // Only 1 keeps the key and marks doc for the digitizer conversion, which
                // ParseParameterText applies to scale after the file; the flag is never cleared
                // here.
                v = v == 1 ? 1 : 0;
                if (v)
                    doc.m_bDigitizerConvert = 1;
                break;
            case Rule::Width:
                // Example: -2 stores 2 and marks the aspect conversion, 3 stays 3, and 7 and -6
                // store 0.
                if (v < 0 && v >= -5) {
                    v = -v;
                    doc.m_bAspectConvert = 1;
                } else if (v < 0 || v > 5) {
                    v = 0;
                }
                break;
            default:
                v = ClampInt(*def, v);
                break;
        }
        // Only integer keys under Rule::Free can still be beyond int here, since every other rule
        // and the switch test bring the value within bounds that fit int.
        if (v < INT_MIN || v > INT_MAX)
            return -1;
        *ref.i = static_cast<int>(v);
        return 1;
    }
    return 0;
}

int CParamRecord::WriteLine(std::string& out, int position, const CDocParams& doc)
{
    // Takes a table position, not an id; a return of 0 means no line was produced and `out` is
    // left unchanged.
    if (position < 0 || position >= kParamKeyCount)
        return 0;
    const ParamDef& def = kDefs[position];
    const char* name = def.info.name;
    if (def.info.kind == ParamKind::Reserved)
        return 0;
    if (def.rule == Rule::FilterWeight) {
        // The weight comes from theFilter, not from any record or document member.
        out = platform::Format("[%s = %lg]", name, theFilter.Weight());
        return 1;
    }
    ValueRef ref = Resolve(def, this, const_cast<CDocParams*>(&doc));
    if (ref.s) {
        out = std::string("[") + name + " = " + *ref.s + "]";
    } else if (ref.d) {
        // As with printf's %lg, six significant digits are written, so 1.23456789 is read back as
        // 1.23457.
        out = platform::Format("[%s = %lg]", name, *ref.d);
    } else if (ref.i) {
        int v = *ref.i;
        // The key with id kParamTypeOfDigitizer is written as 0 whatever it holds, and switches
        // are written as 0 or 1.
        if (def.info.id == kParamTypeOfDigitizer)
            v = 0;
        else if (def.info.kind == ParamKind::Switch)
            v = v != 0;
        out = platform::Format("[%s = %d]", name, v);
        // Writing resets the key with id kParamViewTopIndex to 0 after its line is formed, so a
        // second write gives 0 unless the key is set again in between.
        if (def.info.id == kParamViewTopIndex)
            *ref.i = 0;
    } else {
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Copy groups

int CParamRecord::CopyChangedValues(const CParamRecord& s)
{
    // Copies the calculation parameters from s and returns 1 when any compared value differed; NaN
    // values never count as a difference.
    bool changed = false;
    for (auto [dst, src] : {std::pair{&scale, s.scale},
                            {&framing_rate, s.framing_rate},
                            {&ds, s.ds},
                            {&dstime, s.dstime},
                            {&dstrace, s.dstrace},
                            {&s_from_base, s.s_from_base},
                            {&s_from_base_base, s.s_from_base_base},
                            {&s_from_base_end_trace, s.s_from_base_end_trace},
                            {&s_from_base_end, s.s_from_base_end},
                            {&s_from_base_base_ts, s.s_from_base_base_ts},
                            {&s_from_base_end_ts, s.s_from_base_end_ts},
                            {&angle_correction, s.angle_correction}})
        changed |= CopyIfDifferent(*dst, src);
    for (auto [dst, src] : {std::pair{&nspan, s.nspan},
                            {&nspanM, s.nspanM},
                            {&terminate, s.terminate},
                            {&trimming, s.trimming},
                            {&reference_option, s.reference_option},
                            {&reference_origin, s.reference_origin},
                            {&radian_or_degree, s.radian_or_degree},
                            {&trace_equidivision, s.trace_equidivision},
                            {&angel_minusdelta, s.angel_minusdelta},
                            {&ref_mirror, s.ref_mirror},
                            {&trace_cilium, s.trace_cilium},
                            {&output_stack, s.output_stack}})
        changed |= CopyIfDifferent(*dst, src);
    // selections that follow the pane without counting as a parameter change
    bending_time_course = s.bending_time_course;
    bending_result_kind = s.bending_result_kind;
    movie_calc_item = s.movie_calc_item;
    frame_div_index = s.frame_div_index;
    calc_spare1 = s.calc_spare1;
    calc_spare2 = s.calc_spare2;
    // angle_pair is counted as a change, unlike the selections copied just above.
    changed |= CopyIfDifferent(angle_pair, s.angle_pair);
    return changed ? 1 : 0;
}

int CParamRecord::CopyTrackingValues(const CParamRecord& s)
{
    bool changed = false;
    // terminate also belongs to CopyChangedValues' group, so either copy can report its change.
    for (auto [dst, src] : {std::pair{&span_in_tracking, s.span_in_tracking},
                            {&failure_in_tracking, s.failure_in_tracking},
                            {&scan_length, s.scan_length},
                            {&scan_width, s.scan_width},
                            {&is_enhance_uiform_or_natural, s.is_enhance_uiform_or_natural},
                            {&terminate, s.terminate}})
        changed |= CopyIfDifferent(*dst, src);
    for (auto [dst, src] : {std::pair{&advance_in_tracking, s.advance_in_tracking},
                            {&flagellar_radius_u_limit, s.flagellar_radius_u_limit},
                            {&scan_drift_limit, s.scan_drift_limit},
                            {&scan_fig_x_limit, s.scan_fig_x_limit},
                            {&scan_fig_y_limit, s.scan_fig_y_limit},
                            {&prof_coefficient_for_pixels, s.prof_coefficient_for_pixels},
                            {&guide_coefficient_for_pixels, s.guide_coefficient_for_pixels},
                            {&scan_sigma_average_for_guide, s.scan_sigma_average_for_guide},
                            {&factor_for_scan_sigma_average, s.factor_for_scan_sigma_average}})
        changed |= CopyIfDifferent(*dst, src);
    return changed ? 1 : 0;
}

int CParamRecord::CopyLevelValues(const CParamRecord& s)
{
    bool changed = false;
    // scan_fig_x_limit and scan_fig_y_limit are shared with CopyTrackingValues.
    for (auto [dst, src] : {std::pair{&scan_fig_x_limit, s.scan_fig_x_limit},
                            {&scan_fig_y_limit, s.scan_fig_y_limit},
                            {&dark_level_input, s.dark_level_input},
                            {&light_level_input, s.light_level_input},
                            {&dark_level_output, s.dark_level_output},
                            {&light_level_output, s.light_level_output}})
        changed |= CopyIfDifferent(*dst, src);
    changed |= CopyIfDifferent(nexus_filter, s.nexus_filter);
    return changed ? 1 : 0;
}

int CParamRecord::CopyToneValues(const CParamRecord& s)
{
    bool changed = false;
    // tone_gamma and tone_amp are compared as doubles below, so a NaN in them never reports a
    // change.
    for (auto [dst, src] : {std::pair{&tone_base_i, s.tone_base_i},
                            {&tone_base_o, s.tone_base_o},
                            {&tone_noise_h, s.tone_noise_h},
                            {&tone_noise_l, s.tone_noise_l}})
        changed |= CopyIfDifferent(*dst, src);
    changed |= CopyIfDifferent(tone_gamma, s.tone_gamma);
    changed |= CopyIfDifferent(tone_amp, s.tone_amp);
    return changed ? 1 : 0;
}

int CParamRecord::CopyReaderValues(const CParamRecord& s)
{
    bool changed = false;
    for (auto [dst, src] : {std::pair{&Nexus_device, s.Nexus_device},
                            {&Megaplus_autosave, s.Megaplus_autosave},
                            {&image_type_size, s.image_type_size},
                            {&image_position, s.image_position},
                            {&mode_on_loading, s.mode_on_loading},
                            {&m_nNumberStep, s.m_nNumberStep}})
        changed |= CopyIfDifferent(*dst, src);
    // The numbering state follows s without counting as a change.
    m_nRenumberBase = s.m_nRenumberBase;
    m_nNextNumber = s.m_nNextNumber;
    return changed ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Table queries

const ParamInfo* FindParamInfo(int id)
{
    const ParamDef* def = FindDef(id);
    return def ? &def->info : nullptr;
}

int FindParamPosition(std::string_view key)
{
    // Searches every entry, reserved names included, and returns the table position, not the id;
    // -1 when no name matches.
    for (int i = 0; i < kParamKeyCount; ++i)
        if (key == kDefs[i].info.name)
            return i;
    return -1;
}

const char* const* ChoiceTexts(int id)
{
    const ParamDef* def = FindDef(id);
    return def ? def->choices : nullptr;
}

int ChoiceTextCount(int id)
{
    // 0 for an unknown id and for keys that are not choices.
    const char* const* texts = ChoiceTexts(id);
    return texts ? CountTexts(texts) : 0;
}

int OutputStackTextCount()
{
    return CountTexts(kOutputStackTexts);
}

const char* const* WidthResamplingTexts()
{
    return kWidthResamplingTexts;
}

CHeldParamsSnapshot TakeHeldParams(const CDocParams& doc)
{
    CHeldParamsSnapshot s;
    // The whole document and process objects are copied, plus the four values held by theFilter
    // and theRGBquad that neither object contains.
    s.doc = doc;
    s.process = theProcessParams;
    s.filterEnabled = theFilter.m_enabled;
    s.filterWeight = theFilter.Weight();
    s.rgbToMono = theRGBquad.m_rgbToMonoOnLoad;
    s.widthResampling = theRGBquad.m_widthResampling;
    return s;
}

void RestoreHeldParams(const CHeldParamsSnapshot& s, CDocParams& doc)
{
    // Puts back everything TakeHeldParams saved, overwriting every document-held and process-wide
    // value, including those the refused file never reached.
    doc = s.doc;
    theProcessParams = s.process;
    theFilter.m_enabled = s.filterEnabled;
    if (theFilter.Weight() != s.filterWeight)
        theFilter.SetWeight(s.filterWeight);
    theRGBquad.m_rgbToMonoOnLoad = s.rgbToMono;
    theRGBquad.m_widthResampling = s.widthResampling;
}
