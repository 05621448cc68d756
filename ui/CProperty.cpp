/*
 * Implements the shared part of a grid property: name, description, listeners, and copying or
 * comparing values only between properties of the same dynamic type, with each concrete kind
 * supplying Clone, EqualsValue and CopyValueFrom.
 */
#include "ui/CProperty.h"

#include "ui/IPropertyChangeListener.h"

#include <typeinfo>

const wchar_t* const CProperty::NoCopyText = L"\t\r\r\n";

CProperty::CProperty(std::wstring name, std::wstring description, bool readOnly)
    : m_name(std::move(name)), m_description(std::move(description)), m_readOnly(readOnly)
{
}

CProperty::~CProperty() = default;

std::wstring CProperty::GetCopyText() const
{
    return NoCopyText;
}

void CProperty::AddListener(IPropertyChangeListener* listener)
{
    // A set, so adding the same listener twice still notifies it once.
    m_listeners.insert(listener);
}

void CProperty::NotifyListeners(const void* oldValue)
{
    for (IPropertyChangeListener* listener : m_listeners)
        listener->OnPropertyChanged(this, oldValue);
}

bool CProperty::IsSameKind(const CProperty& other) const
{
    return typeid(*this) == typeid(other);
}

std::unique_ptr<CProperty> CProperty::Duplicate() const
{
    std::unique_ptr<CProperty> copy = Clone();
    copy->m_name = m_name;
    copy->m_description = m_description;
    copy->m_valueValid = m_valueValid;
    copy->m_readOnly = m_readOnly;
    // The copy is marked as owned by a group whatever the source's flag was.
    copy->m_ownedByGroup = true;
    return copy;
}

bool CProperty::HasSameValue(const CProperty& other) const
{
    return m_valueValid && other.m_valueValid && IsSameKind(other) && EqualsValue(other);
}

void CProperty::ApplyValueFrom(const CProperty& source)
{
    // A source marked invalid never overwrites the target; after a copy the target counts as
    // valid.
    if (m_readOnly || !source.m_valueValid || !IsSameKind(source))
        return;
    CopyValueFrom(source);
    m_valueValid = true;
}
