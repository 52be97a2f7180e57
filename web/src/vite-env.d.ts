/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_ANALYTICS_ID?: string;
  readonly VITE_ANALYTICS_TAG_URL?: string;
  readonly VITE_ERROR_DSN?: string;
  readonly VITE_EXTENSION_PAGE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
