// The names of the calls the page makes, read from the interface's contract
// (web/src/bridge/commands.ts) with the TypeScript compiler's own parser.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { requireWeb, webDir } from './paths.mjs';

export const CONTRACT_FILE = path.join(webDir, 'src', 'bridge', 'commands.ts');

// The member names of the object type `alias` in `source`; throws when it is not one.
function memberNames(ts, source, alias) {
  const declaration = source.statements.find((s) => ts.isTypeAliasDeclaration(s) && s.name.text === alias);
  if (!declaration || !ts.isTypeLiteralNode(declaration.type)) {
    throw new Error(`${CONTRACT_FILE}: type ${alias} is not an object type written out`);
  }
  return declaration.type.members.map((member) => {
    if (!ts.isPropertySignature(member) || !(ts.isIdentifier(member.name) || ts.isStringLiteral(member.name))) {
      throw new Error(`${CONTRACT_FILE}: a member of ${alias} is not a named call`);
    }
    return member.name.text;
  });
}

// { commands, shellOperations }: the keys of `Commands` and of `ShellOperations`.
export function pageCalls() {
  const ts = requireWeb('typescript');
  const source = ts.createSourceFile(CONTRACT_FILE, readFileSync(CONTRACT_FILE, 'utf8'), ts.ScriptTarget.Latest);
  return { commands: memberNames(ts, source, 'Commands'), shellOperations: memberNames(ts, source, 'ShellOperations') };
}
