// The two tables of the shell's texts (pc/text_table.h).
#include "pc/texts.h"

#include <array>

#include "pc/cp866.h"
#include "pc/text_table.h"

namespace bp {

namespace {

using t = text;

// The enumerators number from 0 without a break, so the last one, count, equals the number of
// slots a table needs. That includes values that have no name: help_last_line is set to
// help_first_line + 19, which reserves 18 unnamed values between the two. New ids therefore have
// to go before count; one placed after it would index past the end of both tables.
constexpr std::size_t count = static_cast<std::size_t>(text::count);

// Fixing the parameter as an array of exactly count entries gives the braced lists below a type to
// convert to, and a list with more than count entries does not compile. The list itself is a
// temporary that ends with the initialization. The array returned holds plain pointers to the
// characters, not references into that list, so it can outlive it. tx reads the result by the id's
// numeric value, so a text has to stand in the slot of its own id, wherever it is written in the
// list.
constexpr std::array<const char*, count> texts_of(const text_entry<text> (&table)[count]) {
    return text_table<text, count>(table);
}

// Evaluated at compile time, so the table is complete before any run-time code asks for a text.
// Texts with Cyrillic letters carry _866 because the screen cells hold one code page 866 byte per
// character; a multi-byte letter would take several cells and break padded columns. Pure ASCII
// texts such as the disk size line go without it, as those bytes are the same in code page 866.
// The help lines between the first and the last have no enumerator, so each is written as a cast
// of help_first_line plus its distance: + 3 is the F4 line.
constexpr std::array<const char*, count> russian = texts_of({
    {t::disk_error, "Дисковая ошибка"_866},
    {t::cannot_remove_directory, "Нельзя удалить директорий"_866},
    {t::cannot_delete_file, "Нельзя удалить файл"_866},
    {t::cannot_make_directory, "Ошибка при создании директории"_866},
    {t::cannot_rename_file, "Нельзя переименовывать файл "_866},
    {t::cannot_copy_file, "Нельзя копировать файл "_866},
    {t::copy_failed, "Ошибка при копировании файла "_866},
    {t::no_interpreter, "Нет командного процессора"_866},
    {t::cannot_enter_directory, "Нельзя войти в директорий "_866},
    {t::file_gone, "Файл исчез или изменён: "_866},
    {t::not_a_program, "Это не программа: "_866},
    {t::disk_size, "Disk %c have %lu byte,"},
    {t::path_count, "This path have %u file(s)."},
    {t::cancel_button, "[ Cansel ]"},
    {t::reading_directory, "  Читаю каталог...  "_866},
    {t::memory_title, "                Карта оперативной памяти              "_866},
    {t::memory_head_1, "Сегмент:смещение   Длина блока    Спецификация файла"_866},
    {t::memory_head_2, "  начала блока     (параграфы)    программы владельца"_866},
    {t::help_first_line, "F1         эта справка"_866},
    {t(int(t::help_first_line) + 1), "F2         копировать отмеченные записи или текущую"_866},
    {t(int(t::help_first_line) + 2), "F3         переименовать или переместить отмеченные или текущую"_866},
    {t(int(t::help_first_line) + 3), "F4         создать директорий"_866},
    {t(int(t::help_first_line) + 4), "F5         удалить отмеченные записи или текущую"_866},
    {t(int(t::help_first_line) + 5), "F6         редактировать текущую запись"_866},
    {t(int(t::help_first_line) + 6), "F7         запомнить текущий путь (Story path)"_866},
    {t(int(t::help_first_line) + 7), "F8         карта оперативной памяти"_866},
    {t(int(t::help_first_line) + 8), "F9         полный вид / краткий вид"_866},
    {t(int(t::help_first_line) + 9), "F10        выход"_866},
    {t(int(t::help_first_line) + 10), "Up Down    курсор на одну запись вверх, вниз"_866},
    {t(int(t::help_first_line) + 11), "Home End   первая запись, последняя запись"_866},
    {t(int(t::help_first_line) + 12), "Left Right на 19 записей назад, вперёд (столбец краткого вида)"_866},
    {t(int(t::help_first_line) + 13), "PgUp PgDn  на страницу вида назад, вперёд"_866},
    {t(int(t::help_first_line) + 14), "Insert     отметить текущую запись или снять отметку, затем вниз"_866},
    {t(int(t::help_first_line) + 15), "Enter      выполнить команду или войти в запись / запустить её"_866},
    {t(int(t::help_first_line) + 16), "Ctrl-Enter имя текущей записи в строку (и Alt-Enter, Ctrl-J)"_866},
    {t(int(t::help_first_line) + 17), "Ctrl-O     экран пользователя: вывод выполненных команд"_866},
    {t(int(t::help_first_line) + 18), "Ctrl-R     перечитать директорий"_866},
    {t::help_last_line, "Esc        очистить командную строку"_866},
    {t::no_comspec, "Нет командного процессора: переменная COMSPEC не задана"_866},
    {t::no_edit_exe, "Редактор не найден: нет edit.exe"_866},
    {t::interpreter_not_found, "Нет командного процессора: не найден %s"_866},
    {t::comspec_passed_over, "%s - не абсолютный путь к программе; работает %s"_866},
    {t::editor_not_found, "%s=%s: программа %s не найдена"_866},
    {t::no_editor, "Редактор не найден: VISUAL и EDITOR не заданы"_866},
    {t::child_bad_directory, "Неверный директорий"_866},
    {t::child_bad_command, "Неверная команда или имя файла"_866},
    {t::child_not_started, "Нельзя запустить программу"_866},
    {t::terminal_too_small, "bluepanel нужен экран 80 x 25; у этого терминала %dx%d"_866},
    {t::tree_copying, "Копирую"_866},
    {t::tree_moving, "Переношу"_866},
    {t::tree_deleting, "Удаляю"_866},
    {t::tree_counting, "Считаю файлы..."_866},
    {t::tree_progress, "%s %-12s %ld/%ld файлов, %lu/%lu КБ"_866},
    {t::copy_into_itself, "Нельзя копировать в себя: "_866},
    {t::cannot_copy_directory, "Нельзя копировать директорий "_866},
    {t::cannot_rename_directory, "Нельзя переместить директорий "_866},
    {t::skipped_exists, "Уже есть, не заменено"_866},
    {t::skipped_read_only, "Только для чтения, оставлено"_866},
    {t::skipped_special, "Не обычный файл, пропущено"_866},
    {t::skipped_deep, "Путь длиннее 63 символов"_866},
    {t::skipped_failed, "Ошибка, оставлено"_866},
    {t::skipped_dir_kept, "Директорий не пуст, оставлен"_866},
    {t::summary_title, " Итог "_866},
    {t::tree_stopped, "Остановлено: сделанное цело"_866},
    {t::delete_tree_first, "Удалить директорий %s со всем,"_866},
    {t::delete_tree_second, "что в нём: файлов %ld, директорий %ld? (Y/N)"_866},
});

// Callers pass the same arguments whichever table is in use, so a text with conversions must take
// the same ones, in the same order, as its Russian counterpart: tree_progress takes two strings,
// two long and two unsigned long values in both. The %-12s there pads to the longest 8.3 name, 8 +
// 1 + 3 characters. Texts that a name follows end in a blank, which keeps the two apart. Spacing
// matters too: in the help lines the key takes 11 columns and its description starts in the 12th,
// and the two memory heading lines start their second and third columns at 20 and 35, as in
// Russian.
constexpr std::array<const char*, count> english = texts_of({
    {t::disk_error, "Disk error"},
    {t::cannot_remove_directory, "Cannot remove the directory"},
    {t::cannot_delete_file, "Cannot delete the file"},
    {t::cannot_make_directory, "Cannot make the directory"},
    {t::cannot_rename_file, "Cannot rename file "},
    {t::cannot_copy_file, "Cannot copy file "},
    {t::copy_failed, "Error while copying file "},
    {t::no_interpreter, "No command interpreter"},
    {t::cannot_enter_directory, "Cannot enter directory "},
    {t::file_gone, "File gone or changed: "},
    {t::not_a_program, "Not a program: "},
    // The shell's own English words, the same in both languages.
    {t::disk_size, "Disk %c have %lu byte,"},
    {t::path_count, "This path have %u file(s)."},
    {t::cancel_button, "[ Cansel ]"},
    {t::reading_directory, "  Reading the directory...  "},
    {t::memory_title, "                       Memory map                     "},
    {t::memory_head_1, "Segment:offset     Block length   File name"},
    {t::memory_head_2, "  of block start   (paragraphs)   of the owner program"},
    {t::help_first_line, "F1         this help"},
    {t(int(t::help_first_line) + 1), "F2         copy the marked entries, or the cursor entry"},
    {t(int(t::help_first_line) + 2), "F3         rename or move the marked entries, or the cursor entry"},
    {t(int(t::help_first_line) + 3), "F4         make a directory"},
    {t(int(t::help_first_line) + 4), "F5         delete the marked entries, or the cursor entry"},
    {t(int(t::help_first_line) + 5), "F6         edit the cursor entry"},
    {t(int(t::help_first_line) + 6), "F7         remember the current path as the story path"},
    {t(int(t::help_first_line) + 7), "F8         memory map"},
    {t(int(t::help_first_line) + 8), "F9         full view / brief view"},
    {t(int(t::help_first_line) + 9), "F10        quit"},
    {t(int(t::help_first_line) + 10), "Up Down    move the cursor by one entry"},
    {t(int(t::help_first_line) + 11), "Home End   the first entry, the last entry"},
    {t(int(t::help_first_line) + 12), "Left Right 19 entries back, on (a column of the brief view)"},
    {t(int(t::help_first_line) + 13), "PgUp PgDn  a page of the view back, on"},
    {t(int(t::help_first_line) + 14), "Insert     mark or unmark the cursor entry, then move down"},
    {t(int(t::help_first_line) + 15), "Enter      run the command line, or enter or run the cursor entry"},
    {t(int(t::help_first_line) + 16), "Ctrl-Enter the cursor entry's name to the line (Alt-Enter, Ctrl-J)"},
    {t(int(t::help_first_line) + 17), "Ctrl-O     show the user screen, the output of the commands"},
    {t(int(t::help_first_line) + 18), "Ctrl-R     read the directory again"},
    {t::help_last_line, "Esc        clear the command line"},
    {t::no_comspec, "No command interpreter: COMSPEC is not set"},
    {t::no_edit_exe, "No editor: there is no edit.exe"},
    {t::interpreter_not_found, "No command interpreter: %s not found"},
    {t::comspec_passed_over, "%s is not an absolute path to a program; running %s"},
    {t::editor_not_found, "%s=%s: program %s not found"},
    {t::no_editor, "No editor found: VISUAL and EDITOR are not set"},
    {t::child_bad_directory, "Invalid directory"},
    {t::child_bad_command, "Bad command or file name"},
    {t::child_not_started, "Cannot start the program"},
    {t::terminal_too_small, "bluepanel needs 80 x 25; this terminal is %dx%d"},
    {t::tree_copying, "Copying"},
    {t::tree_moving, "Moving"},
    {t::tree_deleting, "Deleting"},
    {t::tree_counting, "Counting the files..."},
    {t::tree_progress, "%s %-12s %ld/%ld files, %lu/%lu KB"},
    {t::copy_into_itself, "Cannot copy into itself: "},
    {t::cannot_copy_directory, "Cannot copy directory "},
    {t::cannot_rename_directory, "Cannot rename directory "},
    {t::skipped_exists, "Already there, not replaced"},
    {t::skipped_read_only, "Read-only, kept"},
    {t::skipped_special, "Not a regular file, skipped"},
    {t::skipped_deep, "Path longer than 63 characters"},
    {t::skipped_failed, "Failed, kept"},
    {t::skipped_dir_kept, "Directory not empty, kept"},
    {t::summary_title, " Summary "},
    {t::tree_stopped, "Stopped: what was done is whole"},
    {t::delete_tree_first, "Delete the directory %s with all"},
    {t::delete_tree_second, "it holds: %ld files, %ld directories? (Y/N)"},
});

}  // namespace

// The language is looked up at each call, so a later change of ui_language shows in the next text
// fetched, while a pointer already held keeps its old language. A value other than english selects
// the Russian table. The reference avoids copying the array. The index is not checked: id must be
// below text::count, which is itself one past the last slot. What comes back is a constant with
// static storage, so the caller neither frees it nor writes to it.
const char* tx(text id) {
    const auto& table = ui_language == language::english ? english : russian;
    return table[static_cast<int>(id)];
}

// Counts in enumerator values, which is how the unnamed help lines are reached. help_first_line is
// 18, so offset 3 gives 21, the F4 line, and offset 19 gives 37, help_last_line. Nothing stops the
// count at the end of a run: offset 20 would return no_comspec as if it were a help line, so a
// loop over the first help page has to stay below help_lines, which is 20. The sum must also stay
// below text::count, as the other overload indexes with it directly.
const char* tx(text first, int offset) { return tx(static_cast<text>(static_cast<int>(first) + offset)); }

}  // namespace bp
