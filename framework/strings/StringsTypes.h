// Registration of LocalizedText, the Text that follows the string tables.
#pragma once

namespace gd {

void registerStringsTypes();

} // namespace gd
