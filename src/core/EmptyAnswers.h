#pragma once

// The answers that carry nothing the client reads. Each accepts any JSON
// value; only an empty body or bytes that are not JSON fail it.

// The answer nobody reads: accepts any JSON value; asked for as optional so
// that null is accepted too.
struct Ignored {};

// The answer of account, shop and wallet calls that carry nothing; accepts
// any JSON value.
struct ShopOK {};

// The answer of the close and ticket-change calls: accepts any JSON value.
struct Done {};

// The answer of the advanced-settings write and of the update install call:
// accepts any JSON value, null included.
struct AdvancedOK {};
