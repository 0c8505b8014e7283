# Every product constant lives here, as a build option with a sensible default.
# Lists are CMake lists (";"-separated).

set(KOV_PRODUCT_NAME "Kov AI" CACHE STRING "Product name shown to users")
set(KOV_BUNDLE_ID "com.torvane.desktop" CACHE STRING "Reverse-DNS application id; also the log subsystem")
option(KOV_LOCAL_QA_BUILD "Build the local-QA variant (id com.torvane.desktop.localqa)" OFF)
set(KOV_QA_API_BASE_URL "" CACHE STRING
  "API base of a local-QA build (https on a production host, or http on localhost/127.0.0.1)")

# The first host is the production workspace host on which every hosted page lives.
set(KOV_PRODUCTION_HOSTS "app.kov.ai;www.kov.ai;preview.kov.ai" CACHE STRING
  "The service's three production web hosts: workspace host first")
set(KOV_PUBLIC_WEBSITE_HOST "kov.ai" CACHE STRING "Host of the public website")
set(KOV_LEGACY_SERVICE_DOMAINS "app.torvane.com;torvane.com" CACHE STRING
  "Two former service domains whose session cookie is carried over once")
set(KOV_SUPPORT_MAILBOX "support@kov.ai" CACHE STRING "Support e-mail address")
set(KOV_OPENAI_API_HOST "api.openai.com" CACHE STRING "Host of the OpenAI API")
# The in-app browser's fixed pages: the web-mail inbox, the search engine, the drive.
set(KOV_WEBMAIL_HOST "mail.google.com" CACHE STRING "Host of the web-mail inbox (first browser tab)")
set(KOV_SEARCH_HOST "www.google.com" CACHE STRING "Host of the web search engine (results and home page)")
set(KOV_DRIVE_HOST "drive.google.com" CACHE STRING "Host of the web drive (tab titles and icons)")
set(KOV_CONNECTOR_AUTHORIZATION_HOSTS "connect.composio.dev;app.composio.dev;backend.composio.dev" CACHE STRING
  "The connected-apps provider's connect-page, dashboard and back-end hosts, lower case; connector sign-in links open in the browser only on these")
set(KOV_OPENAI_PLATFORM_HOST "platform.openai.com" CACHE STRING "Host of OpenAI's platform site (API keys page)")
# The cloud browser provider's live-view pages live on this domain and its subdomains.
set(KOV_LIVE_VIEW_DOMAIN "browserbase.com" CACHE STRING "Domain of the cloud browser provider's live views")
# The compose sheet's web fallback for WhatsApp: https://<host>/<digits>?text=<message>.
set(KOV_CLICK_TO_CHAT_HOST "wa.me" CACHE STRING "Host of WhatsApp's web click-to-chat links")
if(NOT KOV_CLICK_TO_CHAT_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$")
  message(FATAL_ERROR "KOV_CLICK_TO_CHAT_HOST must be a bare host name such as wa.me")
endif()
# The agent phone section's "Open Twilio Console" link.
set(KOV_TWILIO_CONSOLE_URL "https://console.twilio.com/" CACHE STRING "Address of the Twilio Console web page")
# Payments: links the service returns open only on these hosts. The Agentcard wallet's hosts
# are not known to us: empty, every authorization link is refused and the web-app link hidden.
set(KOV_STRIPE_CHECKOUT_HOST "checkout.stripe.com" CACHE STRING "Host of the payment processor's hosted checkout")
set(KOV_STRIPE_PORTAL_HOST "billing.stripe.com" CACHE STRING "Host of the payment processor's billing portal")
set(KOV_STRIPE_ONBOARDING_HOSTS "connect.stripe.com" CACHE STRING
  "Hosts of the payment processor's identity and funding onboarding, lower case")
set(KOV_APP_STORE_HOST "apps.apple.com" CACHE STRING "Web host of the App Store (subscription management page)")
set(KOV_AGENTCARD_AUTHORIZATION_HOST "" CACHE STRING
  "The Agentcard wallet's authorization host, lower case; empty refuses every wallet connection link")
set(KOV_AGENTCARD_WEB_APP_URL "" CACHE STRING "https address of the Agentcard web application; empty hides the link")

if(KOV_LOCAL_QA_BUILD)
  set(KOV_EFFECTIVE_BUNDLE_ID "com.torvane.desktop.localqa")
else()
  set(KOV_EFFECTIVE_BUNDLE_ID "${KOV_BUNDLE_ID}")
endif()

list(LENGTH KOV_PRODUCTION_HOSTS _kov_host_count)
if(NOT _kov_host_count EQUAL 3)
  message(FATAL_ERROR "KOV_PRODUCTION_HOSTS must name exactly three hosts")
endif()
list(LENGTH KOV_LEGACY_SERVICE_DOMAINS _kov_legacy_count)
if(NOT _kov_legacy_count EQUAL 2)
  message(FATAL_ERROR "KOV_LEGACY_SERVICE_DOMAINS must name exactly two domains")
endif()
# The live-view rules accept this domain and its subdomains: it must be a bare host name,
# since a scheme, a path or a leading dot would make them accept nothing.
if(NOT KOV_LIVE_VIEW_DOMAIN MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$")
  message(FATAL_ERROR "KOV_LIVE_VIEW_DOMAIN must be a bare domain name such as browserbase.com")
endif()
# It opens in the person's browser: an https address and nothing else.
if(NOT KOV_TWILIO_CONSOLE_URL MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[^ \"]*)?$" OR KOV_TWILIO_CONSOLE_URL MATCHES "\\\\")
  message(FATAL_ERROR "KOV_TWILIO_CONSOLE_URL must be an https address such as https://console.twilio.com/")
endif()
list(LENGTH KOV_CONNECTOR_AUTHORIZATION_HOSTS _kov_connector_host_count)
if(NOT _kov_connector_host_count EQUAL 3)
  message(FATAL_ERROR "KOV_CONNECTOR_AUTHORIZATION_HOSTS must name exactly three hosts")
endif()

# C++ initialiser lists of the two host lists.
set(_kov_hosts ${KOV_PRODUCTION_HOSTS})
list(TRANSFORM _kov_hosts PREPEND "QStringLiteral(\"")
list(TRANSFORM _kov_hosts APPEND "\")")
list(JOIN _kov_hosts ", " KOV_PRODUCTION_HOSTS_CXX)
set(_kov_legacy ${KOV_LEGACY_SERVICE_DOMAINS})
list(TRANSFORM _kov_legacy PREPEND "QStringLiteral(\"")
list(TRANSFORM _kov_legacy APPEND "\")")
list(JOIN _kov_legacy ", " KOV_LEGACY_SERVICE_DOMAINS_CXX)
set(_kov_connector_hosts ${KOV_CONNECTOR_AUTHORIZATION_HOSTS})
list(TRANSFORM _kov_connector_hosts TOLOWER)
list(TRANSFORM _kov_connector_hosts PREPEND "QStringLiteral(\"")
list(TRANSFORM _kov_connector_hosts APPEND "\")")
list(JOIN _kov_connector_hosts ", " KOV_CONNECTOR_AUTHORIZATION_HOSTS_CXX)
set(_kov_onboarding_hosts ${KOV_STRIPE_ONBOARDING_HOSTS})
list(TRANSFORM _kov_onboarding_hosts TOLOWER)
list(TRANSFORM _kov_onboarding_hosts PREPEND "QStringLiteral(\"")
list(TRANSFORM _kov_onboarding_hosts APPEND "\")")
list(JOIN _kov_onboarding_hosts ", " KOV_STRIPE_ONBOARDING_HOSTS_CXX)
string(TOLOWER "${KOV_STRIPE_CHECKOUT_HOST}" KOV_STRIPE_CHECKOUT_HOST_LOWER)
string(TOLOWER "${KOV_STRIPE_PORTAL_HOST}" KOV_STRIPE_PORTAL_HOST_LOWER)
string(TOLOWER "${KOV_AGENTCARD_AUTHORIZATION_HOST}" KOV_AGENTCARD_AUTHORIZATION_HOST_LOWER)
