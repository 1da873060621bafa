/*
** The forms a Ding list names for its words: after a headword's first part,
** "Maus {f} | Mäuse {pl}" gives the plural and "gehen {vi} | gehend |
** gegangen | er/sie geht | ich/er/sie ging" the verb's forms. dictbuild keeps
** them beside the dictionary as BASE.forms, "form<TAB>headword" lines in
** UTF-8, which the lookup reads to find the headword of a form.
*/
#ifndef QUILLO_DING_FORMS_H
#define QUILLO_DING_FORMS_H

#include <string>
#include <utility>
#include <vector>

/* The (form, headword) pairs of one Ding line's side before " :: ". */
std::vector<std::pair<std::string, std::string>> DingLineForms(const std::string &side);

/* Reads the Ding list input (UTF-8) and writes its pairs, sorted and each
** once, to target through a temporary file; *pairs gets their number. False,
** with *err, when input cannot be read or target written. */
bool WriteDingForms(const std::string &input, const std::string &target, size_t *pairs, std::string *err);

#endif
