// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/FileFailure.h"

#include <cerrno>
#include <system_error>

namespace belbin {

namespace {

// Sorts C library error numbers into a few causes and gives a Russian reason and remedy for each.
// Both public functions go through causeOf, so they agree on the cause, and both return an empty
// text for Other. The texts are string literals, so the returned views stay valid for the whole
// run.
enum class Cause { MissingFolder, NoPermission, DiskFull, TooLarge, Other };

Cause causeOf(int errorNumber) {
    // The enumerators of std::errc have the values of the matching errno macros, which makes this
    // cast valid on each platform.
    switch (static_cast<std::errc>(errorNumber)) {
    case std::errc::no_such_file_or_directory:
    case std::errc::not_a_directory:
        return Cause::MissingFolder;
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
    case std::errc::read_only_file_system:
        return Cause::NoPermission;
    case std::errc::no_space_on_device:
        return Cause::DiskFull;
    case std::errc::file_too_large:
        return Cause::TooLarge;
    default:
        // The disk quota of the user is full: the same to a person as a full disk.
        return errorNumber == EDQUOT ? Cause::DiskFull : Cause::Other;
    }
}

} // namespace

std::string_view fileFailureReason(int errorNumber) {
    switch (causeOf(errorNumber)) {
    case Cause::MissingFolder:
        return "такой папки нет";
    case Cause::NoPermission:
        return "нет прав на запись";
    case Cause::DiskFull:
        return "на диске не хватает места";
    case Cause::TooLarge:
        return "файл больше, чем здесь разрешено записывать";
    case Cause::Other:
        break;
    }
    return {};
}

std::string_view fileFailureRemedy(int errorNumber) {
    switch (causeOf(errorNumber)) {
    case Cause::MissingFolder:
        return "создайте папку или выберите другую";
    case Cause::NoPermission:
        return "выберите папку, в которую можно записывать";
    case Cause::DiskFull:
        return "освободите место или выберите другой диск";
    case Cause::TooLarge:
        return "выберите другую папку";
    case Cause::Other:
        break;
    }
    return {};
}

} // namespace belbin
