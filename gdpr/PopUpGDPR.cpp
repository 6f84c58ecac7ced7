/*
 * Fills the consent popup's widgets from the texts and reacts to presses on its tick, answers and
 * links. SetWidgets must come before Configure, which writes into those widgets and leaves OK
 * disabled until the tick is set. An answer goes to the manager first; then refusal closes the
 * popup, while agreement switches it to the revoke view. Configure records in m_copies what
 * agreement has to clear away. Widgets are held weakly, and a missing one is skipped.
 */
#include "gdpr/PopUpGDPR.h"

#include <algorithm>

#include "core/AnalyticsParam.h"
#include "core/Umbrella.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/web/Url.h"
#include "game_settings/GameSettings.h"
#include "core/Zandor.h"
#include "gdpr/GDPRManager.h"

namespace ZDGDPR::UI {
namespace {

// A copy of `style` (font, size, colour, alignment) under `parent`, showing `text`: a full-width row of the
// style's height whose top lies `top` below the group's top. Answers the copy; `top` moves past it, so rows
// of different heights stack without overlapping.
Engine::Text* CopyText(const Engine::Text& style, Engine::Transform& parent, const std::string& name, const std::string& text,
                       float& top) {
    Engine::GameObject* o = Engine::GameObject::CreateWith<Engine::RectTransform>(name, &parent);
    auto* copy = o->AddComponent<Engine::Text>();
    copy->SetFont(style.font());
    copy->SetFontSize(style.fontSize());
    copy->SetColor(style.color());
    copy->SetAlignment(style.alignment());
    copy->SetText(text);
    auto& rect = static_cast<Engine::RectTransform&>(o->transform());
    // The row takes 80% of the style's height but at least 40: a height of 100 gives 80, while 30
    // would give 24 and so becomes 40. A style without a rect transform gets 60.
    const float height = style.rectTransform() != nullptr ? std::max(40.f, style.rectTransform()->sizeDelta().y * 0.8f) : 60.f;
    rect.SetAnchors({0.f, 1.f}, {1.f, 1.f});
    rect.SetPivot({0.5f, 1.f});
    rect.SetSizeDelta({0.f, height});
    rect.SetAnchoredPosition({0.f, -top});
    top += height;
    return copy;
}

}  // namespace

void PopUpGDPR::SetWidgets(const Widgets& w) {
    m_title = w.title;
    m_body = w.body;
    m_linkText = w.linkText;
    m_linkButton = w.linkButton;
    m_footer = w.footer;
    m_textGroup = w.textGroup;
    m_tick = w.tick;
    m_okButton = w.okButton;
    m_okText = w.okText;
    m_acceptGroup = w.acceptGroup;
    m_revokeGroup = w.revokeGroup;
    m_noThanks = w.noThanks;
    // Must be read before SetOkInteractable paints the caption white, since this colour later
    // marks OK as disabled.
    if (w.okText != nullptr) m_okTextColour = w.okText->color();
}

std::string PopUpGDPR::Localised(const std::string& key) {
    auto* texts = ZDCore::Umbrella::Instance().Localisation();
    // Without a localisation service the key itself is shown.
    return texts != nullptr ? texts->GetLocalisedString(key) : key;
}

bool PopUpGDPR::AllowNoConsent() const {
    // Missing settings, or settings without a gdpr part, count as not allowing refusal, so
    // no-thanks and the footer stay hidden.
    const auto settings = Zandor::GetGameSettings();
    return settings && settings->gdpr && settings->gdpr->allowNoConsent;
}

void PopUpGDPR::Configure(const GDPR::GDPRData& data, GDPR::GDPRManager* manager) {
    m_manager = manager;
    // Kept as a copy because later presses still need the revoke text and the version.
    m_data = data;
    if (Engine::Text* title = m_title.Get()) title->SetText(Localised(data.titleKey));
    int paragraphs = 0;
    int links = 0;
    float groupTop = 0.f;  // where the next copy in the text group starts
    for (size_t i = 0; i < data.bodyLinks.size(); ++i) {
        const GDPR::BodyLink& entry = data.bodyLinks[i];
        if (!entry.bodyKey.empty()) {
            Engine::Text* body = m_body.Get();
            // The counter rises with each non-empty body, so the template's own text goes to the
            // first entry that has one, whatever its index. Given a text group and two entries
            // with a body and a link each, entry 0 fills the template and entry 1 becomes Body1 at
            // top 0 with Link1 below it. Styles 100 and 50 high put Link1 at 80 and leave groupTop
            // at 120.
            if (paragraphs++ == 0 || body == nullptr || !m_textGroup) {
                if (body != nullptr) body->SetText(Localised(entry.bodyKey));
            } else {
                Engine::Text* copy =
                    CopyText(*body, *m_textGroup.Get(), "Body" + std::to_string(i), Localised(entry.bodyKey), groupTop);
                m_copies.emplace_back(&copy->gameObject());
            }
        }
        if (!entry.linkKey.empty()) {
            // The listener sits on a button that could outlive this popup, so it holds a weak
            // reference and its own copy of the address.
            Engine::WeakRef<PopUpGDPR> self(this);
            const std::string link = entry.link;
            auto press = [self, link] {
                if (PopUpGDPR* p = self.Get()) p->OnLinkPressed(link);
            };
            Engine::Text* linkText = m_linkText.Get();
            if (links++ == 0 || linkText == nullptr || !m_textGroup) {
                if (linkText != nullptr) {
                    linkText->SetText(Localised(entry.linkKey));
                    // The template's link is listed too, so that agreeing hides it when the copies
                    // are destroyed.
                    m_copies.emplace_back(&linkText->gameObject());
                }
                if (Engine::Button* button = m_linkButton.Get()) {
                    // Cleared first so that one press opens one address, even if Configure runs
                    // again.
                    button->onClick().RemoveAllListeners();
                    button->onClick().AddListener(press);
                }
            } else {
                Engine::Text* copy =
                    CopyText(*linkText, *m_textGroup.Get(), "Link" + std::to_string(i), Localised(entry.linkKey), groupTop);
                copy->gameObject().AddComponent<Engine::Button>()->onClick().AddListener(press);
                m_copies.emplace_back(&copy->gameObject());
            }
        }
    }
    const bool allowNoConsent = AllowNoConsent();
    if (Engine::GameObject* noThanks = m_noThanks.Get()) noThanks->SetActive(allowNoConsent);
    if (Engine::Text* footer = m_footer.Get()) {
        footer->SetText(Localised(data.footerKey));
        footer->gameObject().SetActive(allowNoConsent);
    }
    if (Engine::GameObject* revoke = m_revokeGroup.Get()) revoke->SetActive(false);
    if (Engine::GameObject* tick = m_tick.Get()) tick->SetActive(false);
    if (Engine::Text* ok = m_okText.Get()) ok->SetText(Localised(data.acceptButton));
    SetOkInteractable(false);
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics())
        analytics->SendEvent("gdpr_popup_shown", "no_consent_allowed", ZDCore::Utils::JsonValue(allowNoConsent));
}

void PopUpGDPR::SetOkInteractable(bool interactable) {
    if (Engine::Button* ok = m_okButton.Get()) ok->SetInteractable(interactable);
    if (Engine::Text* text = m_okText.Get()) text->SetColor(interactable ? Engine::Color{1.f, 1.f, 1.f, 1.f} : m_okTextColour);
}

void PopUpGDPR::OnTickPressed() {
    Engine::GameObject* tick = m_tick.Get();
    if (tick == nullptr) return;
    tick->SetActive(!tick->activeSelf());
    // The state is read back after the flip: the first press shows the tick and enables OK, the
    // second hides it and disables OK again.
    SetOkInteractable(tick->activeSelf());
}

void PopUpGDPR::OnAgreePressed(bool agreed) {
    // Once the player has agreed, further presses are ignored, so the revoke view cannot overwrite
    // the stored answer or its time.
    if (m_agreed) return;
    // Stored before Close, because the manager re-reads the stored answer when the popup closes.
    if (m_manager != nullptr) m_manager->StorePopupAnswer(agreed);
    auto* analytics = ZDCore::Umbrella::Instance().Analytics();
    if (!agreed) {
        if (analytics != nullptr) analytics->SendEvent("gdpr_no_thanks_pressed");
        Close();
        return;
    }
    m_agreed = true;
    for (auto& copy : m_copies) {
        Engine::GameObject* o = copy.Get();
        if (o == nullptr) continue;
        if (m_linkText && o == &m_linkText->gameObject()) {
            // The template's own link: its button goes with its caption (an empty button would still open it).
            o->SetActive(false);
            if (Engine::Button* button = m_linkButton.Get()) button->gameObject().SetActive(false);
        } else {
            Engine::Destroy(o);
        }
    }
    m_copies.clear();
    // The template's body is never put in m_copies, so it survives the loop above and can carry
    // the revoke text.
    if (Engine::Text* body = m_body.Get()) body->SetText(Localised(m_data.revokeConsentAndroidKey));
    if (Engine::Text* footer = m_footer.Get()) footer->gameObject().SetActive(false);
    if (Engine::GameObject* accept = m_acceptGroup.Get()) accept->SetActive(false);
    if (Engine::GameObject* noThanks = m_noThanks.Get()) noThanks->SetActive(false);
    if (Engine::GameObject* revoke = m_revokeGroup.Get()) revoke->SetActive(true);
    if (analytics != nullptr)
        analytics->SendEvent("gdpr_I_agree_ok_pressed", "no_consent_allowed", ZDCore::Utils::JsonValue(AllowNoConsent()));
}

void PopUpGDPR::OnLinkPressed(const std::string& link) {
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics()) {
        ZDAnalytics::Analytics::AnalyticsParams params;
        params.emplace_back("version", ZDCore::Utils::JsonValue(m_data.version));
        params.emplace_back("no_consent_allowed", ZDCore::Utils::JsonValue(AllowNoConsent()));
        analytics->SendEvent("gdpr_link_pressed", params);
    }
    // The event is sent before this check, so a press on a link that is not a web address is still
    // reported but opens nothing.
    if (Engine::Url::IsWebUrl(link)) Engine::Application::OpenURL(link);
}

}  // namespace ZDGDPR::UI
