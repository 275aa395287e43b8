#include "FileFailure.h"

#include <system_error>

namespace belbin {

std::string_view fileFailureReason(int errorNumber) {
    switch (static_cast<std::errc>(errorNumber)) {
    case std::errc::no_such_file_or_directory:
    case std::errc::not_a_directory:
        return "такой папки нет";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
    case std::errc::read_only_file_system:
        return "нет прав на запись";
    case std::errc::no_space_on_device:
        return "на диске не хватает места";
    default:
        return {};
    }
}

} // namespace belbin
