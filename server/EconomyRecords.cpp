/*
 * Ties the backend's JSON keys to the fields of the economy records. Each AddMappings override
 * registers pairs of a key and a member pointer. The top-level records call the
 * ServerObjectDocument version first and then add their own keys, while PurchaseRule and the
 * nested product parts list just their own. A field without a pair here is not filled from an
 * answer, so a new field needs both its declaration and a mapping.
 */
#include "server/EconomyRecords.h"

namespace ZDServer::Server {

// The base mappings are left out although the class derives from ServerObjectDocument, so the keys
// that the base registers are not mapped for a rule. Currency and InventoryItem both hold these
// rules in arrays.
void PurchaseRule::AddMappings() {
    AddMapping("product_code", &PurchaseRule::productCode);
    AddMapping("multiplier", &PurchaseRule::multiplier);
    AddMapping("quantity", &PurchaseRule::quantity);
}

// The id is an ordinary field mapped by hand, because Cost derives from ServerObjectBase and not
// from the document class. An element with value 50 and related_code "gold" is a price of 50 in
// the currency whose code is "gold".
void Product::Cost::AddMappings() {
    AddMapping("value", &Cost::value);
    AddMapping("related_object_type", &Cost::relatedObjectType);
    AddMapping("related_code", &Cost::relatedCode);
    AddMapping("id", &Cost::id);
}

void Product::SideEffect::AddMappings() {
    AddMapping("quantity", &SideEffect::quantity);
    AddMapping("related_object_type", &SideEffect::relatedObjectType);
    AddMapping("related_code", &SideEffect::relatedCode);
    AddMapping("related_object_id", &SideEffect::relatedObjectID);
}

void Product::ExtraData::AddMappings() {
    AddMapping("cost_url", &ExtraData::costUrl);
    AddMapping("cost_facebook_share", &ExtraData::costFacebookShare);
    AddMapping("cost_facebook_invite", &ExtraData::costFacebookInvite);
    AddMapping("cost_facebook_like", &ExtraData::costFacebookLike);
    AddMapping("cost_twitter_follow", &ExtraData::costTwitterFollow);
    AddMapping("cost_challenge_count", &ExtraData::costChallengeCount);
    AddMapping("cost_point_count", &ExtraData::costPointCount);
    AddMapping("cost_star_count", &ExtraData::costStarCount);
    // This key and the next are camelCase, unlike the ones above. The strings have to match the
    // backend's spelling, so they cannot be renamed for consistency.
    AddMapping("rewardVideoRequirement", &ExtraData::rewardVideoRequirement);
    AddMapping("levelUnlockRequirement", &ExtraData::levelUnlockRequirement);
}

// The keys description_2 and description_3 also exist on Product itself. These fill the nested
// object, and the two sets of fields are independent.
void Product::Descriptions::AddMappings() {
    AddMapping("description_1", &Descriptions::description1);
    AddMapping("description_2", &Descriptions::description2);
    AddMapping("description_3", &Descriptions::description3);
    AddMapping("description_4", &Descriptions::description4);
    AddMapping("banner_text_1", &Descriptions::bannerText1);
    AddMapping("banner_text_2", &Descriptions::bannerText2);
    AddMapping("rosette_text_1", &Descriptions::rosetteText1);
    AddMapping("rosette_text_2", &Descriptions::rosetteText2);
}

void Product::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("client_id", &Product::clientID);
    AddMapping("consumable", &Product::consumable);
    AddMapping("active", &Product::active);
    AddMapping("code", &Product::code);
    AddMapping("name", &Product::name);
    AddMapping("image_url", &Product::imageUrl);
    // Another camelCase pair among snake_case keys; keep the spelling as the backend sends it.
    AddMapping("currencyCode", &Product::currencyCode);
    AddMapping("priceCountry", &Product::priceCountry);
    AddMapping("description", &Product::description);
    AddMapping("description_2", &Product::description2);
    AddMapping("description_3", &Product::description3);
    // The field called category holds the category's id; its name and code are in the
    // ProductCategory record.
    AddMapping("category_id", &Product::category);
    AddMapping("sub_category", &Product::subcategory);
    AddMapping("product_type", &Product::productType);
    AddMapping("order", &Product::order);
    AddMapping("costs", &Product::costs);
    AddMapping("side_effects", &Product::sideEffects);
    // extraData and descriptions are pointers that start null in a new Product, so readers must
    // check them before use.
    AddMapping("extra_data", &Product::extraData);
    AddMapping("descriptions", &Product::descriptions);
    AddMapping("show_in_shop", &Product::showInShop);
}

void ProductCategory::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &ProductCategory::name);
    AddMapping("code", &ProductCategory::code);
}

void Currency::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("purchase_rules", &Currency::purchaseRules);
    AddMapping("name", &Currency::name);
    AddMapping("plural", &Currency::plural);
    AddMapping("code", &Currency::code);
    AddMapping("gifted_at_registration", &Currency::giftedAtRegistration);
    AddMapping("image_url", &Currency::imageUrl);
}

void Bank::AddMappings() {
    ServerObjectDocument::AddMappings();
    // An answer with balances {"gold": 120} gives one entry, "gold" to 120. Amounts are int32_t,
    // so 2147483647 is the largest that fits.
    AddMapping("balances", &Bank::balances);
}

void Inventory::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("balances", &Inventory::balances);
    AddMapping("player_id", &Inventory::playerID);
}

void InventoryItem::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &InventoryItem::name);
    AddMapping("description", &InventoryItem::description);
    AddMapping("consumable", &InventoryItem::consumable);
    AddMapping("client_id", &InventoryItem::clientID);
    AddMapping("item_category_id", &InventoryItem::itemCategoryID);
    AddMapping("inventory_group_id", &InventoryItem::inventoryGroupID);
    AddMapping("image_url", &InventoryItem::imageUrl);
    AddMapping("code", &InventoryItem::code);
    AddMapping("purchase_rules", &InventoryItem::purchaseRules);
    // A new item starts at 0 here, so a zero does not tell an absent key from a limit of zero.
    AddMapping("max_quantity", &InventoryItem::maxQuantity);
    AddMapping("item_rarity_id", &InventoryItem::itemRarityID);
}

void InventoryCategory::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &InventoryCategory::name);
    AddMapping("code", &InventoryCategory::code);
}

void InventoryGroup::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &InventoryGroup::name);
    AddMapping("description", &InventoryGroup::description);
    AddMapping("code", &InventoryGroup::code);
    AddMapping("image_url", &InventoryGroup::imageUrl);
}

void ItemRarity::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("name", &ItemRarity::name);
    AddMapping("description", &ItemRarity::description);
    AddMapping("code", &ItemRarity::code);
    AddMapping("weight", &ItemRarity::weight);
    AddMapping("payback", &ItemRarity::payback);
}

void MutationHistoryData::AddMappings() {
    ServerObjectDocument::AddMappings();
    // Starts at 0 in a new record, so 0 can also mean that no index has been read yet.
    AddMapping("current_mutation_index", &MutationHistoryData::currentMutationIndex);
}

}  // namespace ZDServer::Server
