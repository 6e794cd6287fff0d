#include "shell/home/guides.h"

namespace shell::home {

shell::GuideProgress& guide_progress() {
    static shell::GuideProgress progress;
    return progress;
}

}  // namespace shell::home
