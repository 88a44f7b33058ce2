#pragma once
// SPDX-License-Identifier: Apache-2.0
// The net folder: web requests for bytes (libcurl on worker threads, results on the main thread),
// the picture decoder every downloaded picture goes through (PNG and JPEG only, checked from the
// header first), and the unpacking of downloaded zip archives under strict rules.
#include "platform/net/archive.h"
#include "platform/net/picture.h"
#include "platform/net/web_request.h"
#include "platform/net/picture_download.h"
