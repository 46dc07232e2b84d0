// The interpreter's two tables, built as the shell's are (pc/text_table.h).
#include "host/text/command_texts.h"

#include <array>
#include <cstddef>

#include "pc/text_table.h"

namespace bp {

namespace {

using c = command_text;

// The enumerators number from 0, so the closing one equals how many texts come before it:
// program_stopped is 23, which makes this 24. A new text belongs before that closing enumerator,
// or the tables get no room for it.
constexpr std::size_t count = static_cast<std::size_t>(command_text::count);

// Taking the table by reference to an array of exactly this length makes a 25th entry a compile
// error. A shorter list still binds, its tail filled with value-initialised entries, so the
// parameter type alone does not show that a text is missing. The braced table is a temporary, but
// the pointers in it lead to string literals, which outlive it.
constexpr std::array<const char*, count> texts_of(const text_entry<command_text> (&table)[count]) {
    return text_table<command_text, count>(table);
}

// Each text keeps the same number of %s, in the same order, as its English twin, since a caller
// picks a text by id without knowing the language. The spaces around progress_of are part of the
// text, as it stands between two numbers.
constexpr std::array<const char*, count> russian = texts_of({
    {c::parameter_missing, "Не задан обязательный параметр"},
    {c::too_many_parameters, "Слишком много параметров"},
    {c::file_not_found, "Файл не найден - %s"},
    {c::invalid_path, "Неверный путь - %s"},
    {c::copied_onto_itself, "Файл нельзя скопировать сам в себя"},
    {c::file_exists, "Файл уже существует - %s"},
    {c::cannot_copy, "Нельзя скопировать %s в %s: %s"},
    {c::one_copied, "        Скопировано файлов: 1"},
    {c::access_denied, "Доступ запрещён - %s"},
    {c::one_moved, "        Перемещено файлов: 1"},
    {c::cannot_move, "Нельзя переместить %s в %s: %s"},
    {c::copied_source_stays, "%s скопирован в %s, но источник остался: %s"},
    {c::gone_since_listed, "%s: исчез или изменился с тех пор, как был показан; ничего не запущено"},
    {c::cannot_run, "Нельзя запустить %s: это не программа"},
    {c::invalid_directory, "Неверный директорий"},
    {c::invalid_drive, "Неверный диск"},
    {c::progress_of, " из "},
    {c::cancelled, "отменено"},
    {c::source_changed_in_copy, "источник изменился во время копирования"},
    {c::not_a_regular_file, "это не обычный файл"},
    {c::source_changed_in_move, "источник изменился во время перемещения; оба файла сохранены"},
    {c::bound_word_nested,
     "%s: имя, поставленное в строку, не может стоять внутри подстановки команды, обратных кавычек или ${ }, после $' или в строке с переводом строки; ничего не запущено"},
    {c::bad_command, "Неверная команда или имя файла"},
    {c::program_stopped, "[процесс %s был остановлен (%s) и продолжен]"},
});

// For cannot_move the order is source, target, reason: A, B and "not a regular file" read "Cannot
// move A to B: not a regular file".
constexpr std::array<const char*, count> english = texts_of({
    {c::parameter_missing, "Required parameter missing"},
    {c::too_many_parameters, "Too many parameters"},
    {c::file_not_found, "File not found - %s"},
    {c::invalid_path, "Invalid path - %s"},
    {c::copied_onto_itself, "File cannot be copied onto itself"},
    {c::file_exists, "File exists - %s"},
    {c::cannot_copy, "Cannot copy %s to %s: %s"},
    {c::one_copied, "        1 file(s) copied"},
    {c::access_denied, "Access denied - %s"},
    {c::one_moved, "        1 file(s) moved"},
    {c::cannot_move, "Cannot move %s to %s: %s"},
    {c::copied_source_stays, "Copied %s to %s, but the source stays: %s"},
    {c::gone_since_listed, "%s: it has gone or changed since it was listed; nothing was run"},
    {c::cannot_run, "Cannot run %s: not a program"},
    {c::invalid_directory, "Invalid directory"},
    {c::invalid_drive, "Invalid drive"},
    {c::progress_of, " of "},
    {c::cancelled, "cancelled"},
    {c::source_changed_in_copy, "the source changed while it was copied"},
    {c::not_a_regular_file, "not a regular file"},
    {c::source_changed_in_move, "the source changed while it was moved; both files are kept"},
    {c::bound_word_nested,
     "%s: a name put on the line cannot stand inside a command substitution, backquotes or ${ }, after $' or in a line with a line break; nothing was run"},
    {c::bad_command, "Bad command or file name"},
    {c::program_stopped, "[process %s was stopped (%s) and has been continued]"},
});

}  // namespace

// The text comes back with its %s still unfilled. It is a string literal, so it is never freed and
// stays valid until the program ends. The closing enumerator, count, has no entry in either table
// and must not be passed.
const char* ctx(command_text id) { return in_language(russian, english, id); }

}  // namespace bp
