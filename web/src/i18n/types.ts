import type { Namespace } from './languages';

// A namespace's texts: nested objects whose leaves are texts; a key is the path joined with ".".
export interface TextTree {
  readonly [key: string]: string | TextTree;
}

export type LanguageTable = Readonly<Record<Namespace, TextTree>>;
