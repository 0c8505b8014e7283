#pragma once

#include "host/webviewhandle.h"

#include <functional>

// A navigation delegate that lets every navigation through, opens no window and refuses
// capture: for tests about what a view does with its pages, not about policy.
class AcceptingDelegate : public WebViewDelegate
{
public:
    bool decidePolicyForNavigationAction(WebViewHandle *, const WebNavigationAction &) override { return true; }
    void createWebViewWith(WebViewHandle *, const WebNewWindowAction &) override { }
    void didStartProvisionalNavigation(WebViewHandle *) override { }
    void didCommitNavigation(WebViewHandle *) override { }
    void didFinishNavigation(WebViewHandle *) override { }
    void didFailNavigation(WebViewHandle *, const WebLoadError &, bool) override { }
    void requestMediaCapturePermission(WebViewHandle *, const QUrl &, WebMediaCaptureType,
                                       std::function<void(bool)> decisionHandler) override
    {
        decisionHandler(false);
    }
};
