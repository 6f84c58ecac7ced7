#pragma once
// The economy records the backend returns: the product catalogue and its categories, the currencies and
// the player's bank, the inventory catalogue (items, groups, categories, rarities) and the player's
// inventory, and the mutation-history mark of "partial-online-data". All are documents of the record
// store except the nested product parts; none of their keys is uploadable.
//
// Ownership: shared records held by the record store (see ServerObjectBase).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "server/ServerObjectDocument.h"

namespace ZDServer::Server {

/// Price rule of a currency or inventory item ("purchase_rule"). Maps only its own keys.
class PurchaseRule : public Requests::ServerObjectDocument {
public:
    std::string productCode;  ///< "product_code"
    int32_t multiplier = 0;   ///< "multiplier"
    int32_t quantity = 0;     ///< "quantity"

protected:
    void AddMappings() override;
};

/// One catalogue entry ("product").
class Product : public Requests::ServerObjectDocument {
public:
    /// A price ("costs" element).
    class Cost : public Requests::ServerObjectBase {
    public:
        int32_t value = 0;              ///< "value"
        std::string relatedObjectType;  ///< "related_object_type"
        std::string relatedCode;        ///< "related_code": the currency paid with
        std::string id;                 ///< "id"

    protected:
        void AddMappings() override;
    };
    /// What a purchase grants ("side_effects" element).
    class SideEffect : public Requests::ServerObjectBase {
    public:
        int32_t quantity = 0;           ///< "quantity"
        std::string relatedObjectType;  ///< "related_object_type"
        std::string relatedCode;        ///< "related_code"
        std::string relatedObjectID;    ///< "related_object_id"

    protected:
        void AddMappings() override;
    };
    /// Alternative costs and unlock requirements ("extra_data"); carried only.
    class ExtraData : public Requests::ServerObjectBase {
    public:
        std::string costUrl;
        bool costFacebookShare = false, costFacebookInvite = false, costFacebookLike = false,
             costTwitterFollow = false;
        int32_t costChallengeCount = 0, costPointCount = 0, costStarCount = 0, rewardVideoRequirement = 0,
                levelUnlockRequirement = 0;

    protected:
        void AddMappings() override;
    };
    /// Shop texts ("descriptions").
    class Descriptions : public Requests::ServerObjectBase {
    public:
        std::string description1, description2, description3, description4, bannerText1, bannerText2,
            rosetteText1, rosetteText2;

    protected:
        void AddMappings() override;
    };

    std::string clientID, code, name, imageUrl, currencyCode, priceCountry, description, description2,
        description3, category, subcategory, productType;
    bool consumable = false, active = false, showInShop = false;
    int32_t order = 0;
    Requests::ServerArray<std::shared_ptr<Cost>> costs;
    Requests::ServerArray<std::shared_ptr<SideEffect>> sideEffects;
    std::shared_ptr<ExtraData> extraData;
    std::shared_ptr<Descriptions> descriptions;

protected:
    void AddMappings() override;
};

/// A product category ("product_category").
class ProductCategory : public Requests::ServerObjectDocument {
public:
    std::string name, code;

protected:
    void AddMappings() override;
};

/// A virtual currency ("currency").
class Currency : public Requests::ServerObjectDocument {
public:
    Requests::ServerArray<std::shared_ptr<PurchaseRule>> purchaseRules;  ///< "purchase_rules"
    std::string name, plural, code, imageUrl;
    int32_t giftedAtRegistration = 0;  ///< "gifted_at_registration"

protected:
    void AddMappings() override;
};

/// The player's confirmed balances ("bank"): currency code → amount.
class Bank : public Requests::ServerObjectDocument {
public:
    Requests::ServerMap<int32_t> balances;  ///< "balances"

protected:
    void AddMappings() override;
};

/// The player's inventory ("base_inventory"): item code → quantity.
class Inventory : public Requests::ServerObjectDocument {
public:
    Requests::ServerMap<int32_t> balances;  ///< "balances"
    std::string playerID;                   ///< "player_id"

protected:
    void AddMappings() override;
};

/// An inventory catalogue entry ("inventory_item").
class InventoryItem : public Requests::ServerObjectDocument {
public:
    std::string name, description, clientID, itemCategoryID, inventoryGroupID, imageUrl, code, itemRarityID;
    bool consumable = false;
    Requests::ServerArray<std::shared_ptr<PurchaseRule>> purchaseRules;
    int32_t maxQuantity = 0;

protected:
    void AddMappings() override;
};

/// An inventory category ("inventory_item_category").
class InventoryCategory : public Requests::ServerObjectDocument {
public:
    std::string name, code;

protected:
    void AddMappings() override;
};

/// An inventory group ("inventory_group").
class InventoryGroup : public Requests::ServerObjectDocument {
public:
    std::string name, description, code, imageUrl;

protected:
    void AddMappings() override;
};

/// An item rarity ("item_rarity").
class ItemRarity : public Requests::ServerObjectDocument {
public:
    std::string name, description, code;
    float weight = 0.f;
    int32_t payback = 0;

protected:
    void AddMappings() override;
};

/// The highest mutation index the backend applied ("mutation_history_data").
class MutationHistoryData : public Requests::ServerObjectDocument {
public:
    int32_t currentMutationIndex = 0;  ///< "current_mutation_index"

protected:
    void AddMappings() override;
};

}  // namespace ZDServer::Server
