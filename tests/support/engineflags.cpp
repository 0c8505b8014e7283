#include "host/pageresources.h"
#include "host/webprofile.h"

// A test that links the host may start the web engine: it runs with the features and the
// schemes the client gives it, set before the test's main starts anything. Tests of the
// foundation and the platform start no engine of the client's and link nothing of the host, so
// this lives apart from the test main.
namespace {
[[maybe_unused]] const bool engineFeaturesApplied = [] {
    WebProfile::applyRequiredEngineFeatures();
    PageResources::registerScheme();
    return true;
}();
}
