#pragma once

// The keyed store through which an image control reads and writes its persisted settings.
// Keys are compared without regard to case; a value equal to its default is not written.

#include <QMap>
#include <QString>
#include <QVariant>

namespace imaging {

class PngImagePropertyBag
{
public:
    virtual ~PngImagePropertyBag() = default;
    virtual QVariant ReadProperty(const QString& key, const QVariant& defaultValue) const = 0;
    virtual void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue) = 0;
};

// The in-memory store: what a window built in code hands to a control, and what tests read.
class PngImagePropertyStore : public PngImagePropertyBag
{
public:
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue) const override
    {
        const auto it = m_values.constFind(key.toLower());
        return it == m_values.constEnd() ? defaultValue : it.value();
    }
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue) override
    {
        if (defaultValue.isValid() && value == defaultValue)
            m_values.remove(key.toLower());
        else
            m_values.insert(key.toLower(), value);
    }
    // Sets a value as a designer would have stored it (defaults included).
    void Set(const QString& key, const QVariant& value) { m_values.insert(key.toLower(), value); }
    bool Contains(const QString& key) const { return m_values.contains(key.toLower()); }
    QVariant Value(const QString& key) const { return m_values.value(key.toLower()); }
    int Count() const { return int(m_values.size()); }

private:
    QMap<QString, QVariant> m_values;
};

} // namespace imaging
