// Imported first by the page's entry: the root's first questions leave before the rest of the
// script (the language tables, React) is evaluated, and their answers come back meanwhile.
import { askFirstAnswers } from './firstAnswers';

askFirstAnswers();
