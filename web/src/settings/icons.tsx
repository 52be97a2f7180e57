import { lineIcon } from '../components/icons';

export const SheetIcon = lineIcon(
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M14 3v5h5M9 13h6M9 17h6M12 11v8" />
  </>,
);
export const BracesIcon = lineIcon(
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M10 12c-1 0-1 .6-1 1.5s0 1.5-1 1.5c1 0 1 .6 1 1.5s0 1.5 1 1.5M14 12c1 0 1 .6 1 1.5s0 1.5 1 1.5c-1 0-1 .6-1 1.5s0 1.5-1 1.5" />
  </>,
);
export const KeyIcon = lineIcon(
  <>
    <circle cx="8" cy="15" r="4" />
    <path d="M11 12l9-9M17 6l3 3M15 8l2 2" />
  </>,
);
