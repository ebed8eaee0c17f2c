#pragma once
// What the file and main tool bars keep and decide without their windows: the 20 shared
// output-pattern slots, the renumber-base history and its checks. (The input file patterns are
// the document's.)

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class COutputPatternSlots {
public:
    static constexpr int kSlots = 20;
    COutputPatternSlots();

    // Slots up to the first empty one.
    int Filled() const;
    const std::string& Slot(int index) const { return m_slots[static_cast<std::size_t>(index)]; }
    // The slot holding `pattern`: found among the filled ones, else put into the first empty
    // slot. -1 when it is not there and all 20 are filled (it is not kept).
    int Commit(const std::string& pattern);

private:
    std::array<std::string, kSlots> m_slots;
};

// Outcome of committing the renumber-base combo's text.
struct RenumberCommit {
    bool valid = false;  // the text was a number; `value` is then the new base
    int value = 0;
    std::string text;  // the text the combo shows ("0" after an invalid one)
    int selected = 0;  // the history entry that holds it
};

class CRenumberHistory {
public:
    static constexpr int kEntries = 10;
    static constexpr const char* kInvalidMessage =
        "Renumber base コンボボックス\n整数値を入力して下さい";

    // The only entry becomes the base, formatted "%d".
    void Reset(int base);
    // Checks and records a text; one that platform::ReadTypedInteger refuses is replaced by
    // "0". The caller shows kInvalidMessage for it.
    RenumberCommit Commit(const std::string& text);
    int Count() const { return m_count; }
    const std::string& Entry(int index) const { return m_entries[static_cast<std::size_t>(index)]; }

    // A text the typed-integer reading takes.
    static bool IsValidText(std::string_view text);

private:
    std::array<std::string, kEntries> m_entries;
    int m_count = 0;
};
