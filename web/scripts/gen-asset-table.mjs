#!/usr/bin/env node
// Turns every file of the built interface folder into a brotli-compressed table compiled into the
// executable, with the content-security hash of the module script the start page loads and the
// Content-Security-Policy the start page is served with.
// Usage: node gen-asset-table.mjs <dist dir> <output .cpp> [<policy file>]
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, renameSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { pathToFileURL } from 'node:url';

// The same extension map as the lookup in src/shell/asset_table.cpp.
const TYPE_BY_EXTENSION = {
  html: 'text/html',
  js: 'text/javascript',
  mjs: 'text/javascript',
  css: 'text/css',
  svg: 'image/svg+xml',
  json: 'application/json',
  txt: 'text/plain',
  csv: 'text/csv',
};

// Type recognised from the leading bytes, for files whose extension names no type (fonts, images,
// extension-less files).
export function sniffContentType(bytes) {
  const starts = (magic, at = 0) => bytes.subarray(at, at + magic.length).equals(Buffer.from(magic, 'latin1'));
  if (starts('wOF2')) return 'font/woff2';
  if (starts('wOFF')) return 'font/woff';
  if (starts('OTTO')) return 'font/otf';
  if (starts('\x00\x01\x00\x00')) return 'font/ttf';
  if (starts('\x89PNG\r\n\x1a\n')) return 'image/png';
  if (starts('GIF87a') || starts('GIF89a')) return 'image/gif';
  if (starts('\xff\xd8\xff')) return 'image/jpeg';
  if (starts('RIFF') && starts('WEBP', 8)) return 'image/webp';
  if (starts('\x00\x00\x01\x00')) return 'image/x-icon';
  if (starts('%PDF-')) return 'application/pdf';
  const head = bytes.subarray(0, 512).toString('latin1').replace(/^[\s\ufeff\xef\xbb\xbf]+/, '').toLowerCase();
  if (/^<(!doctype html|html|head|body)[\s>]/.test(head)) return 'text/html';
  return 'application/octet-stream';
}

export function contentType(path, bytes) {
  const ext = /\.([^./]*)$/.exec(path)?.[1].toLowerCase();
  if (ext !== undefined && Object.hasOwn(TYPE_BY_EXTENSION, ext)) return TYPE_BY_EXTENSION[ext];
  return sniffContentType(bytes);
}

const TEXT_EXTENSIONS = /\.(html|js|mjs|css|svg|json|txt|csv|map)$/i;

function listFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) return listFiles(full);
    if (statSync(full).isFile()) return [full];
    return [];
  });
}

function compress(path, bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_MODE]: TEXT_EXTENSIONS.test(path)
        ? constants.BROTLI_MODE_TEXT
        : constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
}

// Every entry keyed by its web path ("/" + path inside the folder), sorted by bytes.
export function readAssets(distDir) {
  const assets = listFiles(distDir).map((file) => {
    const path = '/' + relative(distDir, file).split(sep).join('/');
    const bytes = readFileSync(file);
    return { path, bytes, contentType: contentType(path, bytes), brotli: compress(path, bytes) };
  });
  return assets.sort((a, b) => Buffer.compare(Buffer.from(a.path), Buffer.from(b.path)));
}

// "'sha256-<base64>'" of the one module script the start page loads, as served.
export function scriptHashes(assets) {
  const index = assets.find((a) => a.path === '/index.html');
  if (!index) throw new Error('the built folder has no index.html');
  const scripts = [...index.bytes.toString('utf8').matchAll(/<script\b[^>]*>/gi)]
    .map((m) => m[0])
    .filter((tag) => /\btype=["']?module\b/i.test(tag))
    .map((tag) => /\bsrc=["']?([^"'\s>]+)/i.exec(tag)?.[1]);
  if (scripts.length !== 1 || !scripts[0]) {
    throw new Error(`index.html must load exactly one module script, found ${scripts.length}`);
  }
  const bundle = assets.find((a) => a.path === scripts[0]);
  if (!bundle) throw new Error(`index.html loads ${scripts[0]}, which is not in the built folder`);
  return [`'sha256-${createHash('sha256').update(bundle.bytes).digest('base64')}'`];
}

// A C++ string literal body: printable ASCII as is, everything else as three-digit octal escapes
// (which never swallow a following digit).
function cLiteral(bytes) {
  let out = '';
  for (const b of bytes) {
    if (b >= 0x20 && b < 0x7f && b !== 0x22 && b !== 0x5c && b !== 0x3f) out += String.fromCharCode(b);
    else out += '\\' + b.toString(8).padStart(3, '0');
  }
  return out;
}

function cLiteralLines(bytes, indent) {
  const lines = [];
  for (let i = 0; i < bytes.length; i += 64) lines.push(`${indent}"${cLiteral(bytes.subarray(i, i + 64))}"`);
  return lines.length ? lines.join('\n') : `${indent}""`;
}

export function renderTable(assets, hashes, policy = '') {
  const data = assets
    .map((a, i) => `// ${a.path}\nconstexpr char kAsset${i}[] =\n${cLiteralLines(a.brotli, '    ')};`)
    .join('\n\n');
  const entries = assets
    .map(
      (a, i) =>
        `    {"${cLiteral(Buffer.from(a.path))}", "${a.contentType}", ` +
        `{kAsset${i}, sizeof(kAsset${i}) - 1}, ${a.bytes.length}},`,
    )
    .join('\n');
  const hashList = hashes.map((h) => `"${cLiteral(Buffer.from(h))}"`).join(', ');
  return `// Generated by web/scripts/gen-asset-table.mjs from the built interface. Do not edit.
#include "shell/asset_table.h"

namespace shell {
namespace {

${data}

constexpr AssetEntry kEntries[] = {
${entries}
};

constexpr std::string_view kScriptHashes[] = {${hashList}};

constexpr std::string_view kContentSecurityPolicy = "${cLiteral(Buffer.from(policy))}";

}  // namespace

std::span<const AssetEntry> embedded_asset_entries() { return kEntries; }

std::span<const std::string_view> embedded_script_hashes() { return kScriptHashes; }

std::string_view embedded_content_security_policy() { return kContentSecurityPolicy; }

}  // namespace shell
`;
}

function writeIfChanged(file, text) {
  if (existsSync(file) && readFileSync(file, 'utf8') === text) return;
  writeFileSync(file + '.tmp', text);
  renameSync(file + '.tmp', file);
}

// The policy is one line; a file with anything else in it is refused rather than half-used.
export function readPolicy(file) {
  if (!file) return '';
  const policy = readFileSync(file, 'utf8').trim();
  if (/[\r\n\0]/.test(policy) || !/^[\x20-\x7e]*$/.test(policy)) throw new Error(`${file}: not a one-line policy`);
  return policy;
}

function main([distDir, outFile, policyFile]) {
  if (!distDir || !outFile) throw new Error('usage: gen-asset-table.mjs <dist dir> <output .cpp> [<policy file>]');
  const assets = readAssets(distDir);
  writeIfChanged(outFile, renderTable(assets, scriptHashes(assets), readPolicy(policyFile)));
  const stored = assets.reduce((n, a) => n + a.brotli.length, 0);
  const served = assets.reduce((n, a) => n + a.bytes.length, 0);
  console.log(`asset table: ${assets.length} files, ${stored} bytes stored for ${served} bytes served`);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    main(process.argv.slice(2));
  } catch (e) {
    console.error(`gen-asset-table: ${e.message}`);
    process.exit(1);
  }
}
