#pragma once
// The association list's changes that reach past the Associations row: allocating the key of a new
// association, and the rows of every table that belong to an association.
#include "platform/db/Connection.h"

#include <cstdint>
#include <functional>

// Allocates the key of a new association and has insertRow store the row with it, in one transaction on cn.
// Keys come from a register of every key ever given out (the data database's AssociationKeys, made on first
// use from the associations there), so a deleted association's key is never given again. Returns the key.
std::int32_t AddAssociationRow(db::Connection cn, const std::function<void(std::int32_t id)>& insertRow);

// Makes sure the key register holds every association's key; called before an association is deleted, so
// that its key stays given even where the register did not exist yet.
void RegisterAssociationKeys(db::Connection cn);

// Whether any table but Associations holds rows of the association (its studies, components, items).
bool AssociationHasRows(db::Connection cn, std::int32_t associationID);
// Deletes the association's rows of every table but Associations, on cn (inside the caller's transaction).
void DeleteAssociationRows(db::Connection cn, std::int32_t associationID);
