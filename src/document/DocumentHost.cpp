/*
 * Default shell behaviour: the new-document command, and folder histories created empty on first
 * request.
 */
#include "document/DocumentHost.h"

#include "document/ZorvelDoc.h"

void CDocumentHost::NewDocumentCommand(CZorvelDoc& doc)
{
    // The document is renewed only when SaveModified agrees.
    if (doc.SaveModified())
        doc.OnNewDocument();
}

std::vector<std::string>& CDocumentHost::FolderHistory(std::string_view name)
{
    auto it = m_histories.find(name);
    if (it == m_histories.end())
        it = m_histories.emplace(std::string(name), std::vector<std::string>()).first;
    return it->second;
}
