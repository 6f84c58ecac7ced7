#pragma once
// The consent texts shown by the consent popup: localisation keys of the title, paragraphs, links, footer
// and buttons, and the version of the text, which is also the popup consent's id. Set in the scene
// (GDPRInterface). Plain values; main thread.
#include <string>
#include <vector>

namespace ZDGDPR::GDPR {

/// One paragraph and/or link of the popup, in display order.
struct BodyLink {
    std::string bodyKey;  ///< localisation key of the paragraph (may be empty)
    std::string linkKey;  ///< localisation key of the link caption (may be empty)
    std::string link;     ///< address the link opens
};

/// The consent texts and their version.
struct GDPRData {
    std::string revokeConsentIosKey;      ///< how to revoke consent, on iOS
    std::string revokeConsentAndroidKey;  ///< how to revoke consent, everywhere else
    std::string titleKey;                 ///< popup title
    std::string footerKey;                ///< footer (shown with the no-thanks choice)
    std::vector<BodyLink> bodyLinks;      ///< paragraphs and links, in order
    std::string version;                  ///< version of the text: the popup consent's id
    std::string acceptButton;             ///< accept-button text key
    std::string privacyPolicyVersion;     ///< privacy policy version
};

}  // namespace ZDGDPR::GDPR
