#pragma once
// The named parameters of a measurement. Every key is one entry of one table (ParamRecord.cpp)
// that gives its kind, where its value lives, its default, its bounds and how out-of-range
// values are brought in; parsing, writing, defaults and the copy groups all go through it.
//
// A value lives in one of three places:
//   record    a member of CParamRecord (the document's master copy and the panes' copies),
//   document  a member of CDocParams, which the document holds once,
//   process   a process-wide setting (theRGBquad, theFilter, theProcessParams).
// Members are named after their keys (keys that are no identifiers are adapted).
//
// Parameter lines are "[key = value]": "%s" for texts, "%lg" for doubles, "%d" for the rest,
// numbers always in the C locale.

#include <string>
#include <string_view>

// One entry of a key table: the key text and its id. Tables end with {nullptr, 132}.
struct ParamKey {
    const char* name;
    int id;
};

inline constexpr int kParamKeyCount = 132;

// The master table in the order of the lines of every written file.
extern const ParamKey* const ParamKeyTable;
// The table a point file's parameter lines are looked up in (the same keys).
extern const ParamKey* const PointFileKeyTable;
// The table of parameter files: every key from `scale` on (the fifteen texts are not read).
extern const ParamKey* const CfgFileKeyTable;

enum class ParamKind : unsigned char { Text, Integer, Double, Switch, Choice, Reserved };
enum class ParamHome : unsigned char { None, Record, Document, Process };

// Ids of the keys the code refers to by id.
enum ParamId : int {
    kParamScale = 15,
    kParamToneAdjust = 16,
    kParamFilterOnOff = 26,
    kParamFilterWeight = 27,
    kParamToneRgbToMono = 32,
    kParamTone720To640 = 33,
    kParamReferenceInRad = 45,
    kParamReferenceDirection = 52,
    kParamRenumberBase = 96,
    kParamInputBase = 97,
    kParamTypeOfDigitizer = 104,
    kParamViewTopIndex = 114,
    kParamBoxTraceLimitValue = 119,
};

// The values of the keys the document holds (one set per document).
struct CDocParams {
    CDocParams();

    int reference_direction;
    int movie_xya;
    int movie_penalty;
    double movie_chisq;
    double movie_er;
    int movie_grid;
    int movie_grid_index;
    int movie_ellipse;
    int movie_message;
    int tone_tip;
    int chain_truncate;
    int register_track_restart;
    int window_guide_enable;
    double window_guide_sigma1;
    double window_guide_sigma2;
    int window_guide_index1;
    int window_guide_index2;
    int window_guide_coupling;
    int advance_force_guide;
    int advance_course_coupling;
    int type_of_digitizer;

    // Markers for the point-file reader's legacy conversions, set while parameter lines are
    // read (type_of_digitizer 1, a negative tone_720_to_640).
    int m_bDigitizerConvert = 0;
    int m_bAspectConvert = 0;
};

// Process-wide parameter values whose owners have no object of their own yet; the tone
// conversion lives in theRGBquad and the smoothing switch and weight in theFilter.
struct CProcessParams {
    CProcessParams();

    int tone_adjust;
    int movie_x_axis;
    int movie_threshold_lsq;
    int movie_order_lsq;
    int scan_shading;
    int auto_framing;
    double scan_l_course;
    int frame_div_for_velocity;
    double box_trace_height;
    double box_trace_width;
    int box_trace_fixed;
    int smothing_c_and_a;
    int smothing_t;
    int smothing_m;
    int smothing_p;
    int zorvel_view_top_index;
    int add_frame_number;
    int average_along_flagellum;
    int box_trace_limit_enable;
    int box_trace_limit_value;
    double box_stamp_height;
    double box_stamp_width;
    double box_stamp_angle;
    double ellipse_stamp_height;
    double ellipse_stamp_width;
    double ellipse_stamp_angle;
    double box_stamp_height_ref;
    double box_stamp_width_ref;
    double box_stamp_angle_ref;
    double ellipse_stamp_height_ref;
    double ellipse_stamp_width_ref;
    double ellipse_stamp_angle_ref;
};

extern CProcessParams theProcessParams;

class CParamRecord {
public:
    CParamRecord();
    virtual ~CParamRecord() = default;
    CParamRecord(const CParamRecord&) = default;
    CParamRecord& operator=(const CParamRecord&) = default;

    // Parses "key = value" (brackets removed): the key ends at the first blank or '='; the value
    // follows every blank and '=' after it. Returns 1 when a value was stored, 0 when nothing
    // was, and -1 (nothing stored) for a number the key's type cannot hold (beyond int, or no
    // finite double) that the key's rule leaves unbounded: a reader refuses such a line. A rule
    // that bounds the number stores what it gives (a clamped key its bound, a NaN its lower
    // one). `found` tells whether the key was in the table with a non-empty value (stored or
    // not).
    int ParseLine(std::string_view line, CDocParams& doc, const ParamKey* table,
                  bool* found = nullptr);
    // Stores a value text for a key id into this record, the document or the process; the
    // results of ParseLine.
    int SetByKey(std::string_view value, int id, CDocParams& doc);
    // The line of the key at `position` of ParamKeyTable without its line end; 0 for a key
    // without a line (the reserved ones). Writing the row list's top index resets it.
    int WriteLine(std::string& out, int position, const CDocParams& doc);

    // Copy groups: values of `source` that differ are copied; nonzero when anything changed.
    int CopyChangedValues(const CParamRecord& source);
    int CopyTrackingValues(const CParamRecord& source);
    int CopyLevelValues(const CParamRecord& source);
    int CopyToneValues(const CParamRecord& source);
    // The choices Nexus_device .. mode_on_loading and the number step, which the readers copy
    // themselves (counted), then the renumber base and next number (not counted).
    int CopyReaderValues(const CParamRecord& source);

    int m_nKeyCount;

    // texts
    std::string Data_file_name;
    std::string Data_file_path;
    std::string Data_file_ext;
    std::string Output_file_name;
    std::string Output_file_path;
    std::string Output_file_ext;
    std::string Processed_file_name;
    std::string Processed_file_path;
    std::string Processed_file_ext;
    std::string NEXUS_drive_1;
    std::string NEXUS_drive_2;
    std::string NEXUS_drive_3;
    std::string Image_file_name;
    std::string Image_file_path;
    std::string Image_file_ext;

    double scale;
    double framing_rate;
    double ds;
    double dstime;
    double dstrace;
    double s_from_base;
    double s_from_base_base;
    double s_from_base_end_trace;
    double s_from_base_end;
    double s_from_base_base_ts;
    double s_from_base_end_ts;
    // the angle correction of the calculation panes (its key is reserved)
    double angle_correction;
    int nspan;
    int nspanM;
    int terminate;
    int trimming;
    int reference_option;
    int reference_origin;
    int radian_or_degree;  // 0_radian_or_1_degree
    int trace_equidivision;
    int angel_minusdelta;
    int ref_mirror;
    int trace_cilium;
    // the bending pane's result selections (no key)
    int bending_time_course;
    int bending_result_kind;
    int movie_calc_item;
    int frame_div_index;
    double angle_pair;
    // copied with the calculation group (no key)
    int calc_spare1;
    int calc_spare2;
    int span_in_tracking;
    int failure_in_tracking;
    double advance_in_tracking;
    int scan_length;
    int scan_width;
    double flagellar_radius_u_limit;
    double scan_drift_limit;
    double scan_fig_x_limit;
    double scan_fig_y_limit;
    double dark_level_input;
    double light_level_input;
    double dark_level_output;
    double light_level_output;
    double prof_coefficient_for_pixels;
    double guide_coefficient_for_pixels;
    double scan_sigma_average_for_guide;
    double factor_for_scan_sigma_average;
    int nexus_filter;
    int is_enhance_uiform_or_natural;
    int Nexus_device;
    int Megaplus_autosave;
    int image_type_size;  // image_type_(size)
    int image_position;
    int mode_on_loading;
    // the document's row numbering
    int m_nNumberStep;    // n_set_increment
    int m_nRenumberBase;  // #n_set_renum_base
    int m_nNextNumber;    // #n_set_input_base
    int tone_base_i;
    int tone_base_o;
    int tone_noise_h;
    int tone_noise_l;
    double tone_gamma;
    double tone_amp;
    int output_stack;
};

// What the table says about a key (for the panes' bounds and for tests).
struct ParamInfo {
    const char* name;
    int id;
    ParamKind kind;
    ParamHome home;
    double defaultValue;
    const char* defaultText;
    double lower;
    double upper;
};
// By id 0..131; null for an unknown id.
const ParamInfo* FindParamInfo(int id);
// Position of a key in ParamKeyTable, -1 when unknown.
int FindParamPosition(std::string_view key);

// The texts of a choice key (null-terminated list), null for other keys.
const char* const* ChoiceTexts(int id);
int ChoiceTextCount(int id);
// The number of output_stack texts, which the batch dialog lists.
int OutputStackTextCount();
// The six width re-scaling texts of tone_720_to_640.
const char* const* WidthResamplingTexts();

// Everything outside the records that reading parameter lines can change: the document's
// values and the process-wide ones. Readers take one before they read and put it back when
// the read is refused, so a refused file leaves every value as it was.
struct CHeldParamsSnapshot {
    CDocParams doc;
    CProcessParams process;
    int filterEnabled = 0;
    double filterWeight = 1.0;
    int rgbToMono = 0;
    int widthResampling = 0;
};
CHeldParamsSnapshot TakeHeldParams(const CDocParams& doc);
void RestoreHeldParams(const CHeldParamsSnapshot& snapshot, CDocParams& doc);
