// The two tables of the host seam's texts (pc/text_table.h).
#include "host/text/host_texts.h"

#include <array>

#include "pc/cp866.h"
#include "pc/text_table.h"

namespace bp {

namespace {

using t = host_text;

// The last enumerator's value is the number of texts before it, 8 here, so a new text goes above
// it in the enum and into both tables.
constexpr std::size_t count = static_cast<std::size_t>(host_text::count);

// A caller formats by id without knowing the language, so each text keeps the same % fields in the
// same order as its English twin: terminal_too_small takes four %d in both.
constexpr std::array<const char*, count> russian = text_table<host_text, count>({
    {t::interpreter_not_found, "Нет командного процессора: не найден %s"_866},
    {t::comspec_passed_over, "%s - не абсолютный путь к программе; работает %s"_866},
    {t::editor_not_found, "%s=%s: программа %s не найдена"_866},
    {t::no_editor, "Редактор не найден: VISUAL и EDITOR не заданы"_866},
    {t::child_bad_directory, "Неверный директорий"_866},
    {t::child_bad_command, "Неверная команда или имя файла"_866},
    {t::child_not_started, "Нельзя запустить программу"_866},
    {t::terminal_too_small, "bluepanel нужен экран не меньше %d x %d; у этого терминала %dx%d. F10 - выход"_866},
});

// Plain ASCII has the same bytes in code page 866, so these need no _866.
constexpr std::array<const char*, count> english = text_table<host_text, count>({
    {t::interpreter_not_found, "No command interpreter: %s not found"},
    {t::comspec_passed_over, "%s is not an absolute path to a program; running %s"},
    {t::editor_not_found, "%s=%s: program %s not found"},
    {t::no_editor, "No editor found: VISUAL and EDITOR are not set"},
    {t::child_bad_directory, "Invalid directory"},
    {t::child_bad_command, "Bad command or file name"},
    {t::child_not_started, "Cannot start the program"},
    {t::terminal_too_small, "bluepanel needs at least %d x %d; this terminal is %dx%d. F10 quits"},
});

}  // namespace

// id must name a text: count is only the size and has no entry.
const char* tx(host_text id) { return in_language(russian, english, id); }

}  // namespace bp
