/*
 * Keeps one shared hook set, created empty on first use.
 */
#include "src/wallet/PinPadCarteira.h"

namespace kel {

GanchosPinPadCarteira& ganchosPinPadCarteira() {
    static GanchosPinPadCarteira g;
    return g;
}

}  // namespace kel
