/*
 * Gives every option model its class name from the dynamic type, which Describe puts first.
 */
#include "engine/DataConvertModel.h"

#include <typeinfo>

#include "app/SysUtils.h"

std::string TDataConvertModel::ClassName() const { return ClassNameOf(typeid(*this)); }

std::string TDataConvertModel::Describe() { return "DataConvertModel class " + ClassName(); }
