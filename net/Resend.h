#pragma once

namespace Net {

// Whether a request may be sent again after an attempt that failed. Said by whoever makes the request,
// never guessed from its method: only the caller knows whether a second send could do something twice
// at the server. A query is Safe whatever its method; an upload, a paste, an album or a sign-in's code
// or token is Never, and then neither the job's rounds, the back-off nor the network stack under them
// send it a second time.
enum class Resend { Safe, Never };

}  // namespace Net
