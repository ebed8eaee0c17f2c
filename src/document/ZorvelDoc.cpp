#include "document/ZorvelDoc.h"

CZorvelDoc::CZorvelDoc() = default;

CZorvelDoc::~CZorvelDoc()
{
    // Views may already be gone: nothing is broadcast from here on.
    m_hints.DetachAll();
}
