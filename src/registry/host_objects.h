// The registry's side of host requests: the objects a request is about are held while it runs,
// and the registry's objects for the host handles that host requests answer: the
// operator session, a blank's calls and its connection. None when the host
// does not answer, answers handle 0, or names something of another class.
#pragma once

#include <cstdint>
#include <memory>

namespace pt {

class tRMTCall;
class tRMTConn;
class tRMTSession;

// Hooks the module's registry into the host gate: while a request about a registered object
// runs, the object counts it and stays alive even if the host frees it from inside the request.
void LinkRegistryToHost();

std::shared_ptr<tRMTSession> RequestCurrentSession();
std::shared_ptr<tRMTCall> RequestBlankCall(uint32_t blankHandle, char party);
std::shared_ptr<tRMTConn> RequestBlankConnection(uint32_t blankHandle);

}  // namespace pt
