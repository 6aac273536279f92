// The other picture formats of the test hosts: the module beside the
// program's own code file, loaded once, the first time a picture needs it.

#include "tools/pictures/other_formats.h"

#include "platform/system_info.h"

#include <dlfcn.h>

#include <string>

namespace Norvo::Pictures::Detail {

const OtherFormats* otherFormats()
{
    static const OtherFormats* const formats = []() -> const OtherFormats* {
        const std::string self = Platform::executablePath();
        if (self.empty())
            return nullptr;
        const std::string path = self.substr(0, self.rfind('/') + 1) + LINECAST_QT_PICTURES_MODULE;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return nullptr;
        const auto entry = reinterpret_cast<OtherFormatsEntry>(::dlsym(module, kOtherFormatsEntry));
        return entry ? entry() : nullptr;
    }();
    return formats;
}

} // namespace Norvo::Pictures::Detail
