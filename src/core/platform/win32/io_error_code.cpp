#include "platform/io_error_code.h"

namespace korvan::os {

// The table's codes are Windows error numbers already.
int InOutErrorCode(int systemError) {
    return systemError;
}

} // namespace korvan::os
