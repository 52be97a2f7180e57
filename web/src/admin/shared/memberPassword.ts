// Temporary passwords for new or reset accounts, from the web view's cryptographic source.
const ALPHABET = 'abcdefghijkmnpqrstuvwxyz23456789';
const LENGTH = 10;

export function generateMemberPassword(): string {
  const bytes = new Uint8Array(LENGTH);
  crypto.getRandomValues(bytes);
  // 256 is a multiple of the 32 letters, so taking the low five bits keeps every letter equally likely.
  return Array.from(bytes, (b) => ALPHABET[b & 31]).join('');
}
