// The language of the texts: the choice from the locale variables, and the
// same box in Russian and in English, each placed from its own text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "in_language.h"
#include "pc/cp866.h"
#include "pc/language.h"
#include "pc/texts.h"
#include "shell/state.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

TEST(Language, ChosenAsGettextChoosesForMessages) {
    constexpr language ru = language::russian, en = language::english;
    struct {
        const char *language_list, *lc_all, *lc_messages, *lang;
        language want;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, ru},  // nothing set: the C locale
        {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", en},
        {nullptr, nullptr, nullptr, "en", en},
        {nullptr, nullptr, nullptr, "en@quot", en},
        {nullptr, nullptr, nullptr, "ru_RU", ru},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", ru},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", ru},  // no English there: the shell's own texts
        {nullptr, nullptr, nullptr, "eng", ru},          // a language code is whole, not a prefix
        {nullptr, nullptr, nullptr, "C", ru},
        {nullptr, nullptr, nullptr, "C.UTF-8", ru},
        {nullptr, nullptr, nullptr, "POSIX", ru},
        {"", "", "", "", ru},
        // The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty decides.
        {nullptr, "ru_RU.UTF-8", nullptr, "en_US.UTF-8", ru},
        {nullptr, "en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", en},
        {nullptr, "", "en_US.UTF-8", "ru_RU", en},
        {nullptr, nullptr, "ru_RU", "en_US.UTF-8", ru},
        {nullptr, "", "", "en_US.UTF-8", en},
        {nullptr, "C", nullptr, "en_US.UTF-8", ru},
        // LANGUAGE: a list, in order of preference, unless the locale is C.
        {"en:ru", nullptr, nullptr, "ru_RU", en},
        {"ru:en", nullptr, nullptr, "en_US.UTF-8", ru},
        {"de:fr:en_GB", nullptr, nullptr, "ru_RU", en},
        {"de", nullptr, nullptr, "en_US.UTF-8", ru},  // the list, not the locale, is asked
        {"::en", nullptr, nullptr, "ru_RU", en},
        {"", nullptr, nullptr, "en_US.UTF-8", en},  // empty: not set
        {"en", nullptr, nullptr, "C", ru},
        {"en", nullptr, nullptr, nullptr, ru},
        {"en", "C.UTF-8", nullptr, "ru_RU", ru},
        {nullptr, nullptr, nullptr, "EN_US", en},  // DOS users write their variables in capitals
    };
    for (auto& c : cases) {
        auto s = [](const char* v) { return v ? '"' + std::string(v) + '"' : std::string("unset"); };
        EXPECT_EQ(choose_language(c.language_list, c.lc_all, c.lc_messages, c.lang), c.want)
            << "LANGUAGE " << s(c.language_list) << " LC_ALL " << s(c.lc_all) << " LC_MESSAGES " << s(c.lc_messages)
            << " LANG " << s(c.lang);
    }
}

// The texts of whole directories with the largest figures they show: the
// progress line in its 60 columns, a summary line (count and first name)
// from window column 6 to the frame, the second question inside its frame.
void expect_tree_texts_fit() {
    char line[128];
    for (text verb : {text::tree_copying, text::tree_moving, text::tree_deleting}) {
        std::snprintf(line, sizeof line, tx(text::tree_progress), tx(verb), "12345678.123", 99999L, 99999L,
                      9999999UL, 9999999UL);
        EXPECT_LE(std::strlen(line), 60u) << line;
    }
    for (text t : {text::skipped_exists, text::skipped_read_only, text::skipped_special, text::skipped_deep,
                   text::skipped_failed, text::skipped_dir_kept, text::tree_stopped}) {
        std::snprintf(line, sizeof line, "%s: %ld (%s)", tx(t), 99999L, "12345678.123");
        EXPECT_LE(std::strlen(line), 58u) << line;
    }
    std::snprintf(line, sizeof line, tx(text::delete_tree_first), "12345678.123");
    EXPECT_LE(std::strlen(line), 51u) << line;
    std::snprintf(line, sizeof line, tx(text::delete_tree_second), 99999L, 9999L);
    EXPECT_LE(std::strlen(line), 51u) << line;
    EXPECT_LE(std::strlen(tx(text::tree_counting)), 60u);
}

// Every text of either language where its window has room: an error box
// message with a name of 12 characters inside the frame, the help lines
// inside theirs, the reading notice inside the panel.
TEST(Language, EveryTextFitsItsPlaceInBothLanguages) {
    const text with_name[] = {text::cannot_rename_file, text::cannot_copy_file, text::copy_failed,
                              text::cannot_enter_directory, text::file_gone, text::not_a_program,
                              text::copy_into_itself, text::cannot_copy_directory, text::cannot_rename_directory,
                              text::link_to_nothing, text::no_destination, text::destination_exists};
    const text alone[] = {text::disk_error, text::cannot_remove_directory, text::cannot_delete_file,
                          text::cannot_make_directory, text::no_interpreter};
    for (language l : {language::russian, language::english}) {
        in_language shown(l);
        SCOPED_TRACE(l == language::english ? "English" : "Russian");
        // The frame's inside is window columns 5 to 49; the message starts at (52 - L) / 2.
        auto fits_box = [](std::size_t len) { return (52 - int(len)) / 2 >= 5 && (52 - int(len)) / 2 + int(len) - 1 <= 49; };
        for (text t : with_name) EXPECT_TRUE(fits_box(std::strlen(tx(t)) + 12)) << tx(t);
        for (text t : alone) EXPECT_TRUE(fits_box(std::strlen(tx(t)))) << tx(t);
        for (int k = 0; k < help_lines; ++k) EXPECT_LE(std::strlen(tx(text::help_first_line, k)), 66u) << k;
        EXPECT_LE(std::strlen(tx(text::reading_directory)), 38u);
        for (text t : {text::memory_title, text::memory_head_1, text::memory_head_2})
            EXPECT_LE(std::strlen(tx(t)), 63u) << tx(t);  // window columns 7 to 69
        EXPECT_EQ(std::strlen(tx(text::cancel_button)), 10u);  // the buttons' row is laid out for it
        expect_tree_texts_fit();
    }
}

class ErrorBoxLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        root.file("FULL/IN.TXT", "in");
        mount_drives({&root}, root / "FULL");
    }
    // The screen while the box of F5 on "..", which cannot be removed,
    // waits for its key.
    std::string box_screen() {
        std::string shown;
        run_with_keys([] { bp::main(); }, {bios_key::f5, key_char('y'), bios_key::enter, bios_key::f10},
                      [&](std::size_t i) {
                          if (i == 2) shown = screen_text_cp866();
                      });
        return shown;
    }
    // Characters then attributes, row by row.
    static std::string screen_text_cp866() {
        std::string s;
        for (int y = 0; y < screen_rows; ++y)
            for (int x = 0; x < screen_cols; ++x) s += static_cast<char>((*screen_ptr)[y][x].ch);
        for (int y = 0; y < screen_rows; ++y)
            for (int x = 0; x < screen_cols; ++x) s += static_cast<char>((*screen_ptr)[y][x].attr);
        return s;
    }
    static std::string row(const std::string& screen, int r, int from, int to) {
        return screen.substr(static_cast<std::size_t>((r - 1) * screen_cols + from - 1), static_cast<std::size_t>(to - from + 1));
    }
    static unsigned char attr_of(const std::string& screen, int x, int r) {
        return static_cast<unsigned char>(screen[static_cast<std::size_t>(screen_cols * screen_rows + (r - 1) * screen_cols + x - 1)]);
    }
    temp_dir root;
};

// The same box, cell by cell in both languages: title, frame and prompt in
// the same places, the message centred from its own length.
TEST_F(ErrorBoxLanguage, TheSameBoxInRussianAndInEnglish) {
    struct {
        language lang;
        const char* message;
    } cases[] = {
        {language::russian, "Нельзя удалить директорий"_866},
        {language::english, "Cannot remove the directory"},
    };
    for (auto& c : cases) {
        in_language shown(c.lang);
        SCOPED_TRACE(c.message);
        std::string s = box_screen();
        ASSERT_FALSE(s.empty());
        // Screen columns 13 to 65: the box; its frame on 16 and 62.
        int len = static_cast<int>(std::strlen(c.message));
        std::string inside(53, ' ');
        inside[3] = '\xBA';
        inside[49] = '\xBA';
        inside.replace(static_cast<std::size_t>((52 - len) / 2 - 1), static_cast<std::size_t>(len), c.message);
        EXPECT_EQ(row(s, 8, 13, 65), inside);
        std::string title = "   \xC9" + std::string(45, '\xCD') + "\xBB   ";
        title.replace(22, 7, " Error ");  // window column 23
        EXPECT_EQ(row(s, 7, 13, 65), title);
        EXPECT_EQ(row(s, 9, 30, 42), "Press any key");
        for (int x = 13; x <= 65; ++x) EXPECT_EQ(attr_of(s, x, 8), 0x40) << x;
        EXPECT_EQ(attr_of(s, 66, 8), 0x08);  // the shadow
    }
    EXPECT_TRUE(root.exists("FULL/IN.TXT"));
}

}  // namespace
}  // namespace bp::test
